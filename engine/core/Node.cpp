/*
 * Keeps a tree in which each node is owned by its parent's child list, or by the engine's root
 * list when it has no parent. Moving a node carries its unique_ptr from one list to the other,
 * refreshes the cached active state down the subtree and then notifies components. Those callbacks
 * may change the tree again, so the code around them holds Ref handles and tests them before use.
 * Destroying only marks the subtree and queues its top node with the engine.
 */
#include "engine/core/Node.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cassert>

Node* Node::create(std::string name, Node* parent) {
    Engine& engine = parent ? parent->engine() : Engine::instance();
    std::unique_ptr<Node> node(new Node(engine, std::move(name)));
    Node* raw = node.get();
    if (parent) {
        raw->m_parent = parent;
        // Copied without a refresh, since a new node has no components or children to tell. Its
        // own flag starts true, so the parent's state is the right result.
        raw->m_activeInHierarchy = parent->m_activeInHierarchy;
        raw->m_destroyPending = parent->m_destroyPending;
        parent->m_children.push_back(std::move(node));
        parent->notifyChildrenChanged();
    } else {
        engine.addRoot(std::move(node), -1);
    }
    return raw;
}

void Node::destroy(Node* node) {
    // Marking covers the whole subtree, so a later call for a descendant stops here and is not
    // queued separately.
    if (!node || node->m_destroyPending)
        return;
    node->markDestroyPending();
    node->engine().queueDestroy(node);
}

Node::Node(Engine& engine, std::string name)
    : m_engine(&engine)
    , m_name(std::move(name)) {}

// Components go first so that none of them outlives the children it may point at.
Node::~Node() {
    m_components.clear();
    m_children.clear();
}

std::string Node::path() const {
    if (!m_parent)
        return m_name;
    return m_parent->path() + "/" + m_name;
}

void Node::setActive(bool active) {
    if (m_activeSelf == active)
        return;
    m_activeSelf = active;
    // Under an inactive parent this finds no change and runs no callbacks; the new flag counts
    // once the parent becomes active.
    refreshActiveInHierarchy();
}

Node* Node::root() {
    Node* node = this;
    while (node->m_parent)
        node = node->m_parent;
    return node;
}

bool Node::isDescendantOf(const Node* ancestor) const {
    for (const Node* node = m_parent; node; node = node->m_parent)
        if (node == ancestor)
            return true;
    return false;
}

bool Node::setParent(Node* parent, int siblingIndex) {
    // isDescendantOf starts at the parent and so does not count the node itself, hence the
    // separate test. Both checks come before any change, so a refused move leaves the tree as it
    // was.
    if (parent == this || (parent && parent->isDescendantOf(this))) {
        Debug::LogError("Cannot move node \"" + m_name + "\" under itself");
        return false;
    }
    if (parent && &parent->engine() != m_engine) {
        Debug::LogError("Cannot move node \"" + m_name + "\" to another engine");
        return false;
    }
    Node* oldParent = m_parent;
    std::unique_ptr<Node> self;
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& c) { return c.get() == this; });
        assert(it != siblings.end());
        // Ownership is taken before the erase, which would otherwise destroy this node in the
        // middle of its own method.
        self = std::move(*it);
        siblings.erase(it);
    } else {
        self = m_engine->takeRoot(this);
    }
    m_parent = parent;
    if (parent) {
        auto& siblings = parent->m_children;
        // The index counts siblings after this node has been taken out. In A, B, C, moving A to
        // index 2 of the same parent gives B, C, A.
        const auto position = siblingIndex < 0 || siblingIndex > static_cast<int>(siblings.size())
                                  ? siblings.end()
                                  : siblings.begin() + siblingIndex;
        siblings.insert(position, std::move(self));
        if (parent->m_destroyPending && !m_destroyPending)
            markDestroyPending();
    } else {
        m_engine->addRoot(std::move(self), siblingIndex);
    }
    // Runs only after m_parent and the lists agree, because it reads the new parent's state and
    // may call into components.
    refreshActiveInHierarchy();
    Ref<Node> alive(this);
    Ref<Node> oldParentRef(oldParent);
    Ref<Node> newParentRef(parent);
    if (oldParent != parent)
        notifyParentChanged();
    if (Node* node = oldParentRef.get(); node && alive)
        node->notifyChildrenChanged();
    // When the parent stays the same, the call above has already notified it, so it is not told
    // twice.
    if (Node* node = newParentRef.get(); node && node != oldParentRef.get() && alive)
        node->notifyChildrenChanged();
    return true;
}

int Node::siblingIndex() const {
    const auto& siblings = m_parent ? m_parent->m_children : m_engine->roots();
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return static_cast<int>(i);
    return -1;
}

void Node::setSiblingIndex(int index) {
    auto& siblings = m_parent ? m_parent->m_children : m_engine->roots();
    const int current = siblingIndex();
    const int last = static_cast<int>(siblings.size()) - 1;
    // A negative or too large index means last: with four siblings, 9 becomes 3.
    const int target = index < 0 || index > last ? last : index;
    if (current == target)
        return;
    auto self = std::move(siblings[current]);
    siblings.erase(siblings.begin() + current);
    siblings.insert(siblings.begin() + target, std::move(self));
    if (m_parent)
        m_parent->notifyChildrenChanged();
}

Node* Node::findChild(std::string_view name) const {
    for (const auto& child : m_children)
        if (child->m_name == name)
            return child.get();
    return nullptr;
}

Node* Node::find(std::string_view path) const {
    const Node* node = this;
    while (node && !path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "A//B" finds the same node as "A/B". A path with no names in
        // it never leaves this node and gives null.
        if (!part.empty())
            node = node->findChild(part);
    }
    return node == this ? nullptr : const_cast<Node*>(node);
}

void Node::dontDestroyOnLoad() {
    // The mark goes on whichever node is root now. If that root is later moved under another,
    // survivesSceneLoad reads the new root's mark instead.
    root()->m_surviveSceneLoad = true;
}

bool Node::survivesSceneLoad() const {
    const Node* node = this;
    while (node->m_parent)
        node = node->m_parent;
    return node->m_surviveSceneLoad;
}

void Node::attachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->m_node = this;
    raw->m_destroyPending = m_destroyPending;
    m_components.push_back(std::move(component));
    if (!m_placement && raw->placesNode())
        m_placement = raw;
    // On an inactive node the component is not woken here; refreshActiveInHierarchy does that when
    // the node becomes active.
    if (m_activeInHierarchy) {
        raw->awakeIfNeeded();
        raw->refreshLive();
    }
}

std::unique_ptr<Component> Node::detachComponent(Component* component) {
    auto it = std::find_if(m_components.begin(), m_components.end(),
                           [component](auto& c) { return c.get() == component; });
    if (it == m_components.end())
        return nullptr;
    auto owned = std::move(*it);
    m_components.erase(it);
    // m_placement is a bare pointer, so it moves to the next placing component, in attachment
    // order, before the caller can destroy this one.
    if (m_placement == component) {
        m_placement = nullptr;
        for (const auto& remaining : m_components)
            if (remaining->placesNode()) {
                m_placement = remaining.get();
                break;
            }
    }
    return owned;
}

// Callbacks may add or remove components; each step re-reads the list.
void Node::notifyParentChanged() {
    Ref<Node> self(this);
    for (size_t i = 0; self && i < m_components.size(); ++i)
        m_components[i]->OnTransformParentChanged();
}

void Node::notifyChildrenChanged() {
    Ref<Node> self(this);
    for (size_t i = 0; self && i < m_components.size(); ++i)
        m_components[i]->OnTransformChildrenChanged();
}

bool Node::parentActive() const {
    return m_parent ? m_parent->m_activeInHierarchy : true;
}

// Callbacks may change the tree while this runs. Every step re-reads the
// current state, so a change made by a callback is handled by the call that
// made it, and this walk stops where the state no longer matches its target.
void Node::refreshActiveInHierarchy() {
    const bool target = m_activeSelf && !m_tearingDown && parentActive();
    if (target == m_activeInHierarchy)
        return;
    // Stored before any callback, so that callbacks see the new state and a nested refresh
    // compares against it.
    m_activeInHierarchy = target;

    std::vector<Ref<Component>> components;
    components.reserve(m_components.size());
    for (auto& component : m_components)
        components.emplace_back(component.get());
    for (auto& ref : components) {
        // If a component calls setActive(false) while being activated, the nested call switches
        // everything off, and this outer walk must not switch the rest back on.
        if (m_activeInHierarchy != target)
            return;
        Component* component = ref.get();
        if (!component || component->m_node != this)
            continue;
        if (target)
            component->awakeIfNeeded();
        component->refreshLive();
    }

    // Listed only after the components have run, so it includes children they added. A child that
    // has since moved away was refreshed by setParent.
    std::vector<Ref<Node>> children;
    children.reserve(m_children.size());
    for (auto& child : m_children)
        children.emplace_back(child.get());
    for (auto& ref : children) {
        if (m_activeInHierarchy != target)
            return;
        Node* child = ref.get();
        if (child && child->m_parent == this)
            child->refreshActiveInHierarchy();
    }
}

// Runs no callbacks, so the lists can be walked directly without Ref handles.
void Node::markDestroyPending() {
    m_destroyPending = true;
    for (auto& component : m_components)
        component->m_destroyPending = true;
    for (auto& child : m_children)
        child->markDestroyPending();
}
