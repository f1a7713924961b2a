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

// Takes every kind of pointer event of its node, drags included, and calls
// the callbacks of the entries for that kind, in entry order. Because it
// takes them all, a drag that starts on its node goes to it and not to a
// scroll view behind. Disabled, it neither calls nor takes anything.
class EventTrigger : public Component,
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

private:
    void execute(EventTriggerType type, PointerEvent& event);

    std::deque<Entry> m_triggers;
};
