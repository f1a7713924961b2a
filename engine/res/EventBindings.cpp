/*
 * Connects component events to component methods by name. setBindings passes each binding to bind,
 * which resolves both ends through the registry, settles which argument to pass and subscribes a
 * listener, so later event calls need no name lookup. A binding that fails is logged and the rest
 * still connect.
 */
#include "engine/res/EventBindings.h"

#include "engine/core/Log.h"

namespace {

std::string describe(const Component* component) {
    if (!component)
        return "a missing component";
    const ComponentClass* componentClass = ComponentRegistry::instance().classOf(*component);
    return (componentClass ? componentClass->name() : std::string("an unregistered component")) + " on \"" +
           component->node()->path() + "\"";
}

} // namespace

bool EventBindings::bind(EventBinding binding, std::string& error) {
    Component* source = binding.source.get();
    Component* target = binding.target.get();
    // When both ends are missing, the error names the source.
    if (!source || !target) {
        error = std::string(source ? "the target" : "the source") + " of the binding is missing";
        return false;
    }
    const ComponentRegistry& registry = ComponentRegistry::instance();
    const ComponentClass* sourceClass = registry.classOf(*source);
    const ComponentEvent* event = sourceClass ? sourceClass->findEvent(binding.event) : nullptr;
    if (!event) {
        error = describe(source) + " has no event \"" + binding.event + "\"";
        return false;
    }
    const ComponentClass* targetClass = registry.classOf(*target);
    const ComponentMethod* method = targetClass ? targetClass->findMethod(binding.method) : nullptr;
    if (!method) {
        error = describe(target) + " has no bindable method \"" + binding.method + "\"";
        return false;
    }
    // An index of -1 is a valid result, for no argument or the sender; only an empty optional
    // means a mismatch.
    const std::optional<int> argument = method->argumentFor(*event, *source);
    if (!argument) {
        error = "event \"" + binding.event + "\" of " + describe(source) + " cannot pass what \"" +
                binding.method + "\" of " + describe(target) + " takes";
        return false;
    }
    // The source keeps this listener, so the target or this object may be gone when it runs; both
    // are tested on each call, and the call is ignored if either is missing. The method pointer
    // refers to the registry's own entry.
    event->subscribe(*source, [self = Ref<EventBindings>(this), target = binding.target, method,
                               argIndex = *argument](const EventCall& call) {
        if (self && target)
            method->invoke(*target, call, argIndex);
    });
    // The binding is moved only now, after the listener has copied its target, and only connected
    // bindings are recorded.
    m_bindings.push_back(std::move(binding));
    return true;
}

// Adds to the bindings already made; earlier listeners stay subscribed.
void EventBindings::setBindings(std::vector<EventBinding> bindings) {
    for (auto& binding : bindings) {
        std::string error;
        if (!bind(std::move(binding), error))
            Debug::LogError("Event binding on \"" + node()->path() + "\" dropped: " + error);
    }
}
