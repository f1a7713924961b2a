#pragma once

#include "engine/core/Component.h"
#include "engine/core/ComponentCast.h"
#include "engine/core/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Engine;

// An element of the scene tree. A node owns its children and its components;
// sibling order is draw order. Nodes without a parent are roots of the scene.
class Node final : public Object {
public:
    // Creates a node under `parent`, or as a scene root when parent is null.
    static Node* create(std::string name, Node* parent = nullptr);
    // Destroys the node with its subtree at the end of the frame.
    static void destroy(Node* node);

    ~Node() override;

    Engine& engine() const { return *m_engine; }

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    // Names from the root down, joined by "/".
    std::string path() const;

    bool activeSelf() const { return m_activeSelf; }
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void setActive(bool active);

    Node* parent() const { return m_parent; }
    Node* root();
    // Moves the node under `parent` (null: to the scene roots) at `siblingIndex`
    // (-1: last). Refuses, with an error line, to move a node under itself.
    bool setParent(Node* parent, int siblingIndex = -1);
    bool isDescendantOf(const Node* ancestor) const;

    size_t childCount() const { return m_children.size(); }
    Node* child(size_t index) const { return index < m_children.size() ? m_children[index].get() : nullptr; }
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling() { setSiblingIndex(-1); }

    // The descendant named by a path such as "Canvas/Fit/Low" (inactive nodes included).
    Node* find(std::string_view path) const;
    Node* findChild(std::string_view name) const;

    // Keeps the node's root when a scene is replaced.
    void dontDestroyOnLoad();
    bool survivesSceneLoad() const;
    bool destroyPending() const { return m_destroyPending; }

    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        attachComponent(std::move(component));
        return raw;
    }
    template <class T>
    T* getComponent() const {
        for (const auto& component : m_components)
            if (auto* match = componentCast<T>(component.get()))
                return match;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> found;
        for (const auto& component : m_components)
            if (auto* match = componentCast<T>(component.get()))
                found.push_back(match);
        return found;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy)
            return nullptr;
        if (T* own = getComponent<T>())
            return own;
        for (const auto& child : m_children)
            if (T* found = child->getComponentInChildren<T>(includeInactive))
                return found;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !m_activeInHierarchy)
            return;
        for (const auto& component : m_components)
            if (auto* match = componentCast<T>(component.get()))
                out.push_back(match);
        for (const auto& child : m_children)
            child->getComponentsInChildren(out, includeInactive);
    }
    template <class T>
    T* getComponentInParent() const {
        for (const Node* node = this; node; node = node->m_parent)
            if (T* found = node->getComponent<T>())
                return found;
        return nullptr;
    }
    // The first component attached that places the node (see
    // Component::placesNode), or null.
    Component* placement() const { return m_placement; }
    size_t componentCount() const { return m_components.size(); }
    Component* component(size_t index) const {
        return index < m_components.size() ? m_components[index].get() : nullptr;
    }

private:
    friend class Engine;
    friend class Component;

    Node(Engine& engine, std::string name);

    void attachComponent(std::unique_ptr<Component> component);
    std::unique_ptr<Component> detachComponent(Component* component);
    void refreshActiveInHierarchy();
    void notifyParentChanged();
    void notifyChildrenChanged();
    void markDestroyPending();
    bool parentActive() const;

    Engine* m_engine;
    std::string m_name;
    Node* m_parent = nullptr;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;
    bool m_surviveSceneLoad = false;
    bool m_destroyPending = false;
    // Set while the node is being destroyed: it and its subtree count as inactive.
    bool m_tearingDown = false;
    std::vector<std::unique_ptr<Node>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    Component* m_placement = nullptr;
};
