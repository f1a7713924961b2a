#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/res/ComponentRegistry.h"

#include <string>
#include <vector>

// An event of one component wired to a method of another, as a template
// writes it: a scroll view's position change calling `OnChapterScroll`, a
// toggle calling `OnChapterAutoUnlock` with itself, a button calling `doAction`.
struct EventBinding {
    Ref<Component> source;
    std::string event;
    Ref<Component> target;
    std::string method;
};

// Holds the bindings whose source components live on this node, so that a
// clone of the node is wired like the original. Templates add it; code does not
// need to. A binding calls its method while the target exists, whether or not
// the target is enabled.
class EventBindings final : public Component {
public:
    // Wires the source's event to the target's method. Fails, explaining why in
    // `error`, when either is missing or the event cannot call that method.
    bool bind(EventBinding binding, std::string& error);

    const std::vector<EventBinding>& bindings() const { return m_bindings; }
    // Wires every binding (used when a node is cloned); bad ones are logged and dropped.
    void setBindings(std::vector<EventBinding> bindings);

private:
    std::vector<EventBinding> m_bindings;
};

// Bindings are copied by cloning only; templates write them as "bindings" of
// the source component.
template <>
struct FieldCodec<EventBinding> {
    static constexpr FieldShape shape = FieldShape::Value;
    static std::string typeName() {
        return "event binding (written as \"bindings\" of the source component)";
    }
    static bool read(const nlohmann::json&, EventBinding&) { return false; }
    static EventBinding remap(const EventBinding& binding, const ObjectRemap& map) {
        return {FieldCodec<Ref<Component>>::remap(binding.source, map), binding.event,
                FieldCodec<Ref<Component>>::remap(binding.target, map), binding.method};
    }
};

VELNOR_COMPONENT(EventBindings, field("bindings", &EventBindings::bindings, &EventBindings::setBindings));
