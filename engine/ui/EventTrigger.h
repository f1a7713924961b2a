#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Hook.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/PointerHandlers.h"

#include <deque>

enum class EventTriggerType {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    InitializePotentialDrag,
    BeginDrag,
    Drag,
    EndDrag,
    Scroll,
};

// Calls the callbacks of the entries for each kind of pointer event of its
// node, in entry order. It takes presses, releases, clicks, enter and leave
// whatever its entries; the wheel only with a wheel entry, and drags only with
// an entry for one of the drag kinds (initialise, begin, drag, end). So a
// trigger that has no use for them lets the wheel and drags go on to a scroll
// view behind it, and one with a drag entry keeps the drags that start on its
// node. Disabled, it neither calls nor takes anything.
class EventTrigger : public Component,
                     public IPointerEventFilter,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IScrollHandler {
public:
    struct Entry {
        EventTriggerType eventID;
        Hook<PointerEvent&> callback;
    };

    // Called on a click after the click entries; templates bind clicks here.
    Hook<PointerEvent&> onClick;

    // A deque, so that a callback may add entries while the trigger runs.
    std::deque<Entry>& triggers() { return m_triggers; }
    // Adds the callback to the first entry of that kind, creating one if needed.
    void addListener(EventTriggerType type, Hook<PointerEvent&>::Function callback);

    void onPointerEnter(PointerEvent& event) override;
    void onPointerExit(PointerEvent& event) override;
    void onPointerDown(PointerEvent& event) override;
    void onPointerUp(PointerEvent& event) override;
    void onPointerClick(PointerEvent& event) override;
    void onInitializePotentialDrag(PointerEvent& event) override;
    void onBeginDrag(PointerEvent& event) override;
    void onDrag(PointerEvent& event) override;
    void onEndDrag(PointerEvent& event) override;
    void onScroll(PointerEvent& event) override;

    bool takesPointerEvent(const std::type_info& handler) const override;

private:
    bool hasEntry(EventTriggerType type) const;
    void execute(EventTriggerType type, PointerEvent& event);

    std::deque<Entry> m_triggers;
};
