#pragma once

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ComponentClass;
struct ComponentEvent;
struct ComponentField;
class Node;

// A UI template: a node tree with rect transforms, components, their fields
// and event bindings, read once from JSON (engine/res/TEMPLATES.md) and
// instantiated any number of times. Problems in the text are logged once, at
// parse time, each naming the template, the node and the field; the rest of
// the template still loads.
class UiTemplate {
public:
    // Far deeper than any screen: each level of nodes takes two levels of JSON.
    static constexpr size_t maxNesting = 512;

    // Null, with an error line, when the text is not a JSON object or is nested
    // deeper than maxNesting; `name` (the resource path) names the template in
    // error lines.
    static std::shared_ptr<const UiTemplate> parse(std::string name, std::string_view json);

    const std::string& name() const { return m_name; }
    size_t nodeCount() const { return m_nodes.size(); }

    // Builds a new instance under `parent` (a scene root when null) and returns
    // its root. Components are created and their fields and bindings set while
    // the instance is still inactive, so that their Awake sees the template's
    // values; then the root takes the template's active flag.
    Node* instantiate(Node* parent = nullptr) const;

private:
    struct Assignment {
        const ComponentField* field = nullptr;
        std::any value;
        // Template node indices of a reference field; -1 for null.
        std::vector<int> nodes;
        mutable bool reported = false;
    };
    struct Binding {
        const ComponentEvent* event = nullptr;
        std::string eventName;
        int targetNode = -1;
        // The target's component: the first one of this class on the target node.
        const ComponentClass* targetClass = nullptr;
        std::string method;
        mutable bool reported = false;
    };
    struct ComponentEntry {
        const ComponentClass* componentClass = nullptr;
        bool enabled = true;
        std::vector<Assignment> assignments;
        std::vector<Binding> bindings;
    };
    struct NodeEntry {
        std::string name;
        // Names from the template root down, for error lines.
        std::string path;
        bool active = true;
        int parent = -1;
        std::vector<int> children;
        std::vector<ComponentEntry> components;
    };
    class Parser;

    UiTemplate() = default;
    void reportOnce(bool& reported, const NodeEntry& node, const std::string& problem) const;

    std::string m_name;
    // Depth first, the root at 0; a parent comes before its children.
    std::vector<NodeEntry> m_nodes;
};
