#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerHandlers.h"

#include <functional>

class ScrollRect;

// On an inner scroll view inside a parent scroll view: hands each drag to
// this view or to the parent by the drag's first direction (ties go to the
// parent). While the parent has a drag, this view is disabled from the drag's
// first step to its end, since it receives the drag on its node as well.
class MoreScroll : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    std::function<void(float)> OnPositionY;
    std::function<void(float)> OnPositionX;
    Ref<ScrollRect> parentScroll;
    // The direction this scroll view scrolls in.
    bool isVertical = false;

    void onBeginDrag(PointerEvent& event) override;
    void onDrag(PointerEvent& event) override;
    void onEndDrag(PointerEvent& event) override;

protected:
    void Start() override;

private:
    bool m_isSelf = false;
    // The scroll view on this node.
    Ref<ScrollRect> m_selfScroll;
    bool m_moveX = false;
    bool m_moveY = false;
};
