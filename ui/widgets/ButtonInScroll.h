#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerHandlers.h"

#include <functional>

class DragScrollViewTool;
class ScrollRect;

namespace Tool {
class Touch;
}

// On a button inside one or two inner scroll views that lie in an outer one:
// the button's touch component takes every drag that starts on it, so this
// hands each drag to the inner views or to the outer one by the drag's first
// direction. Ties go to the outer view.
class ButtonInScroll : public Component,
                       public IBeginDragHandler,
                       public IDragHandler,
                       public IEndDragHandler {
public:
    // After a vertical drag that the inner side took: release y minus press y.
    std::function<void(float)> OnPositionY;
    // After a horizontal drag that the inner side took: release x minus press x.
    std::function<void(float)> OnPositionX;
    Ref<ScrollRect> inScroll;
    // Driven together with inScroll; may be absent.
    Ref<ScrollRect> inScroll2;
    Ref<ScrollRect> outScroll;
    // The direction the inner views scroll in.
    bool isVertical = false;

    void onBeginDrag(PointerEvent& event) override;
    void onDrag(PointerEvent& event) override;
    void onEndDrag(PointerEvent& event) override;

protected:
    void Start() override;

private:
    bool hasDragTool() const;
    void forwardInner(void (ScrollRect::*handler)(PointerEvent&), PointerEvent& event);

    // The current drag belongs to the inner side.
    bool m_isSelf = false;
    Ref<Tool::Touch> m_touch;
    // The release speed comes from a drag tool on the first scroll view.
    bool m_isCustomize = false;
    Ref<DragScrollViewTool> m_dragTool;
    bool m_moveX = false;
    bool m_moveY = false;
    // The press of the current drag fired a long press. Read at the drag's
    // start: the touch component clears its own flag at the release, which the
    // toolkit reports before the drag's end.
    bool m_afterLongPress = false;
};
