#pragma once

#include "engine/ui/LayoutComponent.h"
#include "engine/ui/LayoutInterfaces.h"

// Sizes a node asks its parent's layout group for, overriding what its other
// components ask (by default it has a higher priority). A negative size asks
// for nothing on that property, leaving it to the other components.
class LayoutElement final : public LayoutComponent, public ILayoutElement, public ILayoutIgnorer {
public:
    bool ignoreLayout() const override { return m_ignoreLayout; }
    void setIgnoreLayout(bool ignore);

    float minWidth() const { return m_min.x; }
    void setMinWidth(float value);
    float minHeight() const { return m_min.y; }
    void setMinHeight(float value);
    float preferredWidth() const { return m_preferred.x; }
    void setPreferredWidth(float value);
    float preferredHeight() const { return m_preferred.y; }
    void setPreferredHeight(float value);
    float flexibleWidth() const { return m_flexible.x; }
    void setFlexibleWidth(float value);
    float flexibleHeight() const { return m_flexible.y; }
    void setFlexibleHeight(float value);

    int layoutPriority() const override { return m_layoutPriority; }
    void setLayoutPriority(int priority);

    float layoutValue(LayoutProperty property, Axis axis) override;

private:
    void set(float& field, float value);

    bool m_ignoreLayout = false;
    Vec2 m_min{-1, -1};
    Vec2 m_preferred{-1, -1};
    Vec2 m_flexible{-1, -1};
    int m_layoutPriority = 1;
};
