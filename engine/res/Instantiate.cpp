/*
 * Clones a node subtree in two passes. The first creates the nodes and components and records each
 * original with its copy; the second copies the registered fields, translating references through
 * that record. The passes cannot be merged, because a field may refer to an object that is created
 * later in the walk. The root stays inactive until both are done.
 */
#include "engine/res/Instantiate.h"

#include "engine/core/ClassName.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"

#include <cassert>
#include <unordered_map>

namespace {

// The record made by the first pass. An object it does not hold maps to itself, which keeps
// references out of the subtree unchanged.
class SubtreeRemap final : public ObjectRemap {
public:
    void add(const Object* original, Object* copy) { m_copies.emplace(original, copy); }
    Object* map(Object* original) const override {
        const auto found = m_copies.find(original);
        return found == m_copies.end() ? original : found->second;
    }
    Node* copyOf(const Node* original) const {
        const auto found = m_copies.find(original);
        // The cast holds because copyTree records a node only with another node as its copy.
        return found == m_copies.end() ? nullptr : static_cast<Node*>(found->second);
    }

private:
    std::unordered_map<const Object*, Object*> m_copies;
};

struct ComponentCopy {
    const Component* original;
    Component* copy;
    const ComponentClass* componentClass;
};

void copyTree(const Node* original, Node* parent, bool isRoot, SubtreeRemap& remap,
              std::vector<ComponentCopy>& components) {
    Node* copy = Node::create(original->name(), parent);
    // The root starts inactive whatever the original's flag, so that no
    // component of the copy wakes before every field is set.
    if (isRoot || !original->activeSelf())
        copy->setActive(false);
    remap.add(original, copy);
    const ComponentRegistry& registry = ComponentRegistry::instance();
    for (size_t i = 0; i < original->componentCount(); ++i) {
        const Component* component = original->component(i);
        const ComponentClass* componentClass = registry.classOf(*component);
        Component* made = componentClass ? componentClass->addTo(*copy) : nullptr;
        if (!made) {
            Debug::LogError("Instantiate \"" + original->path() + "\": component " +
                            demangledClassName(typeid(*component)) +
                            " is not a registered component class; the copy lacks it");
            continue;
        }
        if (!component->enabled())
            made->setEnabled(false);
        remap.add(component, made);
        components.push_back({component, made, componentClass});
    }
    // Only the top node is forced inactive; a child takes its own flag, which has no effect while
    // the root is inactive.
    for (size_t i = 0; i < original->childCount(); ++i)
        copyTree(original->child(i), copy, false, remap, components);
}

} // namespace

Node* instantiate(const Node* original, Node* parent) {
    assert(original);
    SubtreeRemap remap;
    std::vector<ComponentCopy> components;
    copyTree(original, parent, true, remap, components);
    Node* root = remap.copyOf(original);
    // By now the whole tree is recorded, so a component on the first child that refers to the
    // second child finds the copy. Fields without a copy function are skipped.
    for (const ComponentCopy& entry : components)
        for (const ComponentField* field : entry.componentClass->allFields())
            if (field->copy)
                field->copy(*entry.original, *entry.copy, remap);
    if (original->activeSelf())
        root->setActive(true);
    return root;
}
