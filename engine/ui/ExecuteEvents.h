#pragma once

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/PointerHandlers.h"

// Sends pointer events to the components of a node. A component takes an
// event while it is enabled on an active node.
namespace ExecuteEvents {

template <class Handler>
Handler* handlerOf(Component* component) {
    if (!component->isActiveAndEnabled())
        return nullptr;
    auto* handler = dynamic_cast<Handler*>(component);
    if (!handler)
        return nullptr;
    if (const auto* filter = dynamic_cast<const IPointerEventFilter*>(component))
        if (!filter->takesPointerEvent(typeid(Handler)))
            return nullptr;
    return handler;
}

template <class Handler>
bool canHandle(const Node* node) {
    if (!node || !node->activeInHierarchy())
        return false;
    for (size_t i = 0; i < node->componentCount(); ++i)
        if (handlerOf<Handler>(node->component(i)))
            return true;
    return false;
}

// The first node from `node` upwards that takes the event, or null.
template <class Handler>
Node* handlerNode(Node* node) {
    for (; node; node = node->parent())
        if (canHandle<Handler>(node))
            return node;
    return nullptr;
}

// Calls `method` on every component of the node that takes it; false when none does.
template <class Handler>
bool execute(Node* node, PointerEvent& event, void (Handler::*method)(PointerEvent&)) {
    if (!node || !node->activeInHierarchy())
        return false;
    bool handled = false;
    // Components added by a handler wait for the next event.
    const size_t count = node->componentCount();
    for (size_t i = 0; i < count && i < node->componentCount(); ++i) {
        if (Handler* handler = handlerOf<Handler>(node->component(i))) {
            (handler->*method)(event);
            handled = true;
        }
    }
    return handled;
}

} // namespace ExecuteEvents
