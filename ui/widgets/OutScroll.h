#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerHandlers.h"

#include <functional>

class ScrollRect;

// Lets a node report taps while its drags scroll a view behind it: every drag
// notification goes on to Scroll, and a tap that ends no drag calls End.
class OutScroll : public Component,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IEndDragHandler,
                  public IPointerClickHandler {
public:
    Ref<ScrollRect> Scroll;
    std::function<void(PointerEvent&)> End;
    // A drag is in progress. The toolkit reports a tap before the end of the
    // drag it ends, so a drag's own release is never taken for a tap.
    bool IsMove = false;

    void onBeginDrag(PointerEvent& event) override;
    void onDrag(PointerEvent& event) override;
    void onEndDrag(PointerEvent& event) override;
    void onPointerClick(PointerEvent& event) override;
};
