#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/UiKind.h"

#include <cstdint>
#include <memory>

class DrawContext;
class Material;
class RectTransform;

// The base of everything drawn on a canvas: a colour, whether pointer hit
// testing sees it, and an optional material. Subclasses emit their quads in
// populate(), which the tree walk calls for live graphics inside the clip.
class Graphic : public Component {
public:
    static constexpr uint8_t uiKind = UiKind::Graphic;

    ~Graphic() override;

    const Color& color() const { return m_color; }
    void setColor(const Color& color);

    // Whether pointer hit testing stops at this graphic.
    bool raycastTarget() const { return m_raycastTarget; }
    void setRaycastTarget(bool target) { m_raycastTarget = target; }

    // A material for effects that draw graphics through a shader; null draws plainly.
    const std::shared_ptr<Material>& material() const { return m_material; }
    void setMaterial(std::shared_ptr<Material> material);

    RectTransform* rectTransform() const;

    // Marks what the graphic draws as changed. Subclasses extend it to redo
    // what depends on their content.
    virtual void setVerticesDirty();
    // Bumped by every change of what the graphic draws.
    uint64_t version() const { return m_version; }

    // True when the world point lies on the graphic, for pointer hit testing.
    // The default is the rectangle; masks and groups are the hit tester's part.
    virtual bool raycast(Vec2 worldPoint) const;

    // The local rectangle the graphic may draw in, for culling: its rectangle,
    // unless it draws beyond it.
    virtual Rect localDrawBounds() const;

    // True when populate() would emit nothing visible, so drawing can skip it
    // (a fully transparent image kept only to catch touches).
    virtual bool drawsNothing() const { return false; }
    // Emits the graphic's quads; the context carries its rectangle and opacity.
    virtual void populate(DrawContext& context) = 0;
    // Drops what the graphic keeps for drawing between frames. The tree walk
    // calls it for graphics that were culled.
    virtual void releaseDrawData() {}

protected:
    Graphic() { addKindBits(uiKind); }

    void OnEnable() override;
    void OnDisable() override;

private:
    Color m_color = Color::white();
    bool m_raycastTarget = true;
    std::shared_ptr<Material> m_material;
    uint64_t m_version = 1;
};
