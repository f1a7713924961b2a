#pragma once

#include "engine/ui/PointerEvent.h"
#include "engine/ui/ScrollRect.h"

#include <functional>

// A scroll view that announces its drags: each callback, when set, is called
// with the event after the view's own handling of it.
class ScrollRectEvent : public ScrollRect {
public:
    using DragCallback = std::function<void(PointerEvent&)>;

    DragCallback OnBeginDragEvt;
    DragCallback OnDragEvt;
    DragCallback OnEndDragEvt;

    void onBeginDrag(PointerEvent& event) override;
    void onDrag(PointerEvent& event) override;
    void onEndDrag(PointerEvent& event) override;
};
