/*
 * Stores the component classes and finds them by name or type, and their members through the chain
 * of base classes. add() gives each class a heap address that stays fixed, so the type maps, base
 * links and field lists hold plain pointers. Base links and field lists are worked out on first
 * use and then kept, so registration has to be finished before the first lookup that needs them.
 */
#include "engine/res/ComponentRegistry.h"

#include <cassert>

namespace {

// Walks a class and its registered bases, stopping at the first lookup that answers.
template <class T, class Lookup>
const T* findInHierarchy(const ComponentClass* componentClass, Lookup lookup) {
    // The depth limit guards against a base chain that loops through a mistake.
    for (int depth = 0; componentClass && depth < 64; ++depth, componentClass = componentClass->base())
        if (const T* found = lookup(*componentClass))
            return found;
    return nullptr;
}

template <class T>
const T* findByName(const std::vector<T>& entries, std::string_view name) {
    for (const auto& entry : entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

} // namespace

// An event argument of exactly the method's type wins over the sender, and the first match is
// taken: a bool method on an event passing (float, bool) gets 1.
std::optional<int> ComponentMethod::argumentFor(const ComponentEvent& event, const Component& sender) const {
    if (!argType)
        return -1;
    for (size_t i = 0; i < event.argTypes.size(); ++i)
        if (event.argTypes[i] == std::type_index(*argType))
            return int(i);
    if (acceptsComponent && acceptsComponent(&sender))
        return -1;
    return std::nullopt;
}

const ComponentClass* ComponentClass::base() const {
    // An empty optional means not looked up yet; a stored null means no base was found. That null
    // is kept too, so asking before the base has registered cuts the chain for good.
    if (!m_base)
        m_base = m_baseType ? ComponentRegistry::instance().find(*m_baseType) : nullptr;
    return *m_base;
}

Component* ComponentClass::findOn(const Node& node) const {
    for (size_t i = 0; i < node.componentCount(); ++i)
        if (Component* component = node.component(i); isInstance(*component))
            return component;
    return nullptr;
}

// The search starts at the class itself, so its field hides a base's field of the same name,
// though allFields() lists both.
const ComponentField* ComponentClass::findField(std::string_view name) const {
    return findInHierarchy<ComponentField>(
        this, [&](const ComponentClass& c) { return findByName(c.m_fields, name); });
}

const ComponentMethod* ComponentClass::findMethod(std::string_view name) const {
    return findInHierarchy<ComponentMethod>(
        this, [&](const ComponentClass& c) { return findByName(c.m_methods, name); });
}

const ComponentEvent* ComponentClass::findEvent(std::string_view name) const {
    return findInHierarchy<ComponentEvent>(
        this, [&](const ComponentClass& c) { return findByName(c.m_events, name); });
}

const std::vector<const ComponentField*>& ComponentClass::allFields() const {
    if (m_allFields)
        return *m_allFields;
    std::vector<const ComponentClass*> chain;
    // This lookup never answers, so the walk goes through the whole chain, derived class first;
    // the loop below reverses it.
    findInHierarchy<ComponentClass>(this, [&](const ComponentClass& c) -> const ComponentClass* {
        chain.push_back(&c);
        return nullptr;
    });
    std::vector<const ComponentField*> fields;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const auto& field : (*it)->m_fields)
            fields.push_back(&field);
    // The pointers lead into each class's m_fields, so no field may be added to these classes
    // afterwards.
    return m_allFields.emplace(std::move(fields));
}

ComponentRegistry& ComponentRegistry::instance() {
    static ComponentRegistry registry;
    return registry;
}

bool ComponentRegistry::add(ComponentClass componentClass) {
    if (const auto found = m_byName.find(componentClass.name()); found != m_byName.end()) {
        assert(found->second->type() == componentClass.type() && "two component classes share a name");
        return true;
    }
    // classOf() keeps null answers as well; without this, a type asked about before its
    // registration would stay unknown.
    m_byTypeInfo.clear();
    auto owned = std::make_unique<ComponentClass>(std::move(componentClass));
    m_byType.emplace(owned->type(), owned.get());
    std::string name = owned->name();
    m_byName.emplace(std::move(name), std::move(owned));
    return true;
}

const ComponentClass* ComponentRegistry::find(std::string_view name) const {
    const auto found = m_byName.find(name);
    return found == m_byName.end() ? nullptr : found->second.get();
}

const ComponentClass* ComponentRegistry::classOf(const Component& component) const {
    const std::type_info* type = &typeid(component);
    if (const auto known = m_byTypeInfo.find(type); known != m_byTypeInfo.end())
        return known->second;
    return m_byTypeInfo.emplace(type, find(std::type_index(*type))).first->second;
}

const ComponentClass* ComponentRegistry::find(std::type_index type) const {
    const auto found = m_byType.find(type);
    return found == m_byType.end() ? nullptr : found->second;
}
