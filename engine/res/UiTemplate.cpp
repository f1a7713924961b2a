/*
 * Turns the JSON text of a UI template into a flat list of node entries, and builds live node
 * trees from that list. Parser collects the nodes first, then their components, then the bindings
 * between them; a bad part is logged and left out while the rest is kept. instantiate goes in a
 * similar order: nodes with their components, then field values and references, then bindings.
 * Both halves refer to nodes by their index in m_nodes, where 0 is the root and a parent comes
 * before its children.
 */
#include "engine/res/UiTemplate.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/device/JsonNesting.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/EventBindings.h"

#include <algorithm>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// A short rendering of a template value for error lines.
std::string shown(const json& value) {
    std::string text = value.dump();
    if (text.size() > 60)
        text = text.substr(0, 57) + "...";
    return text;
}

bool allowedKey(std::string_view key, std::initializer_list<std::string_view> keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

} // namespace

// Fills one UiTemplate from parsed JSON. It keeps pointers into that JSON, in m_json and
// m_pendingBindings, so the document must stay alive and unchanged until readNodes returns.
class UiTemplate::Parser {
public:
    explicit Parser(UiTemplate& result)
        : m_result(result)
        , m_rectClass(ComponentRegistry::instance().find("RectTransform")) {}

    // Runs three passes, because a reference or a binding may name a node that comes later in the
    // file. The whole tree is known before the first path is resolved.
    void readNodes(const json& root) {
        // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
        // used; "Prefab/UI/UIRoot" gives "UIRoot".
        const std::string fallback = m_result.m_name.substr(m_result.m_name.find_last_of('/') + 1);
        readNode(root, -1, fallback);
        for (size_t i = 0; i < m_result.m_nodes.size(); ++i)
            readComponents(int(i));
        for (const auto& pending : m_pendingBindings)
            readBinding(pending);
    }

private:
    struct PendingBinding {
        int node;
        size_t component;
        const json* binding;
    };

    NodeEntry& node(int index) { return m_result.m_nodes[size_t(index)]; }

    void error(int nodeIndex, const std::string& message) {
        Debug::LogError("Template \"" + m_result.m_name + "\": node \"" + node(nodeIndex).path +
                        "\": " + message);
    }

    // Adds the node before its children, so a parent's index is always lower than its child's;
    // instantiate counts on this to find the parent already created. A root with children A
    // (holding B) and C is numbered root 0, A 1, B 2, C 3.
    void readNode(const json& value, int parent, const std::string& fallbackName) {
        if (!value.is_object()) {
            if (parent < 0)
                Debug::LogError("Template \"" + m_result.m_name + "\": the root is not an object");
            else
                error(parent, "a child is not an object; skipped");
            return;
        }
        const int index = int(m_result.m_nodes.size());
        NodeEntry entry;
        entry.parent = parent;
        entry.name = fallbackName;
        // The name is settled before the other keys are checked, because the path built from it
        // appears in every error line about this node.
        if (const auto name = value.find("name"); name != value.end() && name->is_string())
            entry.name = name->get<std::string>();
        entry.path = parent < 0 ? entry.name : node(parent).path + "/" + entry.name;
        m_result.m_nodes.push_back(std::move(entry));
        m_json.push_back(&value);
        if (parent >= 0)
            node(parent).children.push_back(index);

        for (const auto& [key, item] : value.items()) {
            if (!allowedKey(key, {"name", "active", "rect", "components", "children"}))
                error(index,
                      "unknown key \"" + key + "\" (a node has name, active, rect, components, children)");
            else if (key == "name" && !item.is_string())
                error(index, "\"name\" must be a string, got " + shown(item));
            else if (key == "active" && !item.is_boolean())
                error(index, "\"active\" must be true or false, got " + shown(item));
            else if (key == "active")
                node(index).active = item.get<bool>();
        }
        if (const auto children = value.find("children"); children != value.end()) {
            if (!children->is_array()) {
                error(index, "\"children\" must be an array");
                return;
            }
            for (const auto& child : *children)
                readNode(child, index, "Node");
        }
    }

    void readComponents(int index) {
        const json& value = *m_json[size_t(index)];
        const auto rect = value.find("rect");
        // An absent "rect" still asks for a RectTransform, with no values assigned; an explicit
        // null leaves it out.
        const bool plain = rect != value.end() && rect->is_null();
        if (!plain && m_rectClass) {
            // Being a const json lvalue like *rect, this lets the conditional below give a
            // reference and not a copy. Pending bindings point into the values passed on, and
            // would dangle if those were a temporary.
            static const json noValues = json::object();
            readComponent(index, m_rectClass, rect == value.end() ? noValues : *rect);
        } else if (!plain && rect != value.end()) {
            error(index, "\"rect\" is set but RectTransform is not registered");
        }
        const auto components = value.find("components");
        if (components == value.end())
            return;
        if (!components->is_array()) {
            error(index, "\"components\" must be an array");
            return;
        }
        for (const auto& entry : *components) {
            const auto type = entry.is_object() ? entry.find("component") : entry.end();
            if (!entry.is_object() || type == entry.end() || !type->is_string()) {
                error(index, "a component entry needs a \"component\" class name: " + shown(entry));
                continue;
            }
            const std::string typeName = type->get<std::string>();
            const ComponentClass* componentClass = ComponentRegistry::instance().find(typeName);
            if (!componentClass)
                error(index, "unknown component type \"" + typeName + "\"; skipped");
            else if (!componentClass->canCreate())
                error(index,
                      "component type \"" + typeName + "\" cannot be created (it is abstract); skipped");
            else if (componentClass == m_rectClass)
                error(index, "RectTransform values go in the node's \"rect\"; skipped");
            else
                readComponent(index, componentClass, entry);
        }
    }

    void readComponent(int index, const ComponentClass* componentClass, const json& values) {
        if (!values.is_object()) {
            error(index, componentClass->name() + " values must be an object, got " + shown(values));
            return;
        }
        ComponentEntry entry;
        entry.componentClass = componentClass;
        // The index this entry will have once it is added at the end of the function. Nothing in
        // between returns or adds a component to the node, so the pending bindings find the right
        // one.
        const size_t componentIndex = node(index).components.size();
        for (const auto& [key, item] : values.items()) {
            if (key == "component")
                continue;
            if (key == "enabled") {
                if (item.is_boolean())
                    entry.enabled = item.get<bool>();
                else
                    error(index, componentClass->name() + " \"enabled\" must be true or false");
                continue;
            }
            if (key == "bindings") {
                if (!item.is_array()) {
                    error(index, componentClass->name() + " \"bindings\" must be an array");
                    continue;
                }
                for (const auto& binding : item)
                    m_pendingBindings.push_back({index, componentIndex, &binding});
                continue;
            }
            const ComponentField* field = componentClass->findField(key);
            if (!field) {
                error(index, componentClass->name() + " has no field \"" + key + "\"");
                continue;
            }
            readField(index, componentClass->name(), *field, item, entry);
        }
        const auto& order = componentClass->allFields();
        // nlohmann::json walks an object's keys in sorted order, not as written in the file.
        // Sorting by position in allFields hands the values to the component in the class's own
        // order: if the class lists width before color, the keys arrive as color, width and are
        // swapped here.
        std::stable_sort(entry.assignments.begin(), entry.assignments.end(),
                         [&](const auto& a, const auto& b) {
                             return std::find(order.begin(), order.end(), a.field) <
                                    std::find(order.begin(), order.end(), b.field);
                         });
        node(index).components.push_back(std::move(entry));
    }

    // Converts one value into an Assignment according to the field's shape. A problem returns
    // before the push_back, so the field is not assigned at all, and a list with one bad path is
    // dropped whole.
    void readField(int index, const std::string& className, const ComponentField& field, const json& item,
                   ComponentEntry& entry) {
        const auto fieldError = [&](const std::string& problem) {
            error(index, "field \"" + field.name + "\" of " + className + ": " + problem);
        };
        Assignment assignment;
        assignment.field = &field;
        switch (field.shape) {
        case FieldShape::Value:
            if (!field.read(item, assignment.value)) {
                fieldError("expected " + field.typeName + ", got " + shown(item));
                return;
            }
            break;
        case FieldShape::Reference:
            if (!readReference(index, item, assignment.nodes, fieldError))
                return;
            break;
        case FieldShape::ReferenceList:
            if (!item.is_array()) {
                fieldError("expected an array of node paths, got " + shown(item));
                return;
            }
            for (const auto& path : item)
                if (!readReference(index, path, assignment.nodes, fieldError))
                    return;
            break;
        }
        entry.assignments.push_back(std::move(assignment));
    }

    // Appends one node index to `nodes`, or reports the problem and returns false. A null is valid
    // and is kept as -1, which instantiate turns into a null pointer, so a list keeps its length
    // and positions.
    template <class Report>
    bool readReference(int index, const json& item, std::vector<int>& nodes, const Report& report) {
        if (item.is_null()) {
            nodes.push_back(-1);
            return true;
        }
        if (!item.is_string()) {
            report("expected a node path, got " + shown(item));
            return false;
        }
        const int target = resolve(index, item.get<std::string>());
        if (target < 0) {
            report("no node at path \"" + item.get<std::string>() + "\"");
            return false;
        }
        nodes.push_back(target);
        return true;
    }

    // Paths go from the node holding the component: "Title", "../Row/Title",
    // "." for the node itself; a leading "/" starts at the template root.
    int resolve(int from, std::string_view path) {
        if (path.empty())
            return -1;
        int current = from;
        if (path.front() == '/') {
            // Index 0 is the root, so "/Row" is the root's child Row, and "/" alone is the root
            // itself.
            current = 0;
            path.remove_prefix(1);
        }
        while (!path.empty() && current >= 0) {
            // With "../Row/Title" the first turn takes ".." and leaves "Row/Title". On the last
            // step find gives npos, so the two min calls hold the positions to the end of the text
            // and the path becomes empty.
            const size_t slash = std::min(path.find('/'), path.size());
            const std::string_view step = path.substr(0, slash);
            path.remove_prefix(std::min(slash + 1, path.size()));
            if (step.empty() || step == ".")
                continue;
            if (step == "..") {
                // The root's parent is -1, which ends the loop, so a path that climbs past the
                // root resolves to nothing.
                current = node(current).parent;
                continue;
            }
            int next = -1;
            for (int child : node(current).children)
                if (node(child).name == step) {
                    next = child;
                    break;
                }
            current = next;
        }
        return current;
    }

    void readBinding(const PendingBinding& pending) {
        ComponentEntry& source = node(pending.node).components[pending.component];
        const json& value = *pending.binding;
        const std::string where = source.componentClass->name() + " binding " + shown(value) + ": ";
        const auto text = [&](const char* key) -> std::optional<std::string> {
            const auto found = value.is_object() ? value.find(key) : value.end();
            if (found == value.end() || !found->is_string())
                return std::nullopt;
            return found->get<std::string>();
        };
        const auto eventName = text("event");
        const auto targetPath = text("target");
        const auto method = text("method");
        if (!eventName || !targetPath || !method) {
            error(pending.node, where + "needs \"event\", \"target\" and \"method\" names");
            return;
        }
        Binding binding;
        binding.eventName = *eventName;
        binding.method = *method;
        binding.event = source.componentClass->findEvent(*eventName);
        if (!binding.event) {
            error(pending.node,
                  where + source.componentClass->name() + " has no event \"" + *eventName + "\"");
            return;
        }
        binding.targetNode = resolve(pending.node, *targetPath);
        if (binding.targetNode < 0) {
            error(pending.node, where + "no node at path \"" + *targetPath + "\"");
            return;
        }
        const auto componentName = text("component");
        // Without a "component" name, the first component on the node that has the method is
        // taken; a RectTransform is tried before the others, since readComponents adds it first.
        // With a name, both the class name and the method must match.
        for (const auto& candidate : node(binding.targetNode).components) {
            const ComponentClass* candidateClass = candidate.componentClass;
            const bool named = !componentName || candidateClass->name() == *componentName;
            if (named && candidateClass->findMethod(*method)) {
                binding.targetClass = candidateClass;
                break;
            }
        }
        if (!binding.targetClass) {
            error(pending.node, where + "no component " +
                                    (componentName ? *componentName + " " : std::string()) +
                                    "with a bindable method \"" + *method + "\" on \"" +
                                    node(binding.targetNode).path + "\"");
            return;
        }
        source.bindings.push_back(std::move(binding));
    }

    UiTemplate& m_result;
    // Null when no RectTransform is registered; nodes then get none, and a "rect" other than null
    // is logged as an error.
    const ComponentClass* m_rectClass;
    // The JSON of each node, by node index.
    std::vector<const json*> m_json;
    // Bindings are read last, once every node's components are known.
    std::vector<PendingBinding> m_pendingBindings;
};

// Returns null when the text is nested too deeply, is not valid JSON or has no object at its root.
// Mistakes further in are logged and still give a template, with the faulty parts left out.
std::shared_ptr<const UiTemplate> UiTemplate::parse(std::string name, std::string_view text) {
    // Reading a node tree takes stack in proportion to its depth.
    if (jsonNestedDeeperThan(text, maxNesting)) {
        Debug::LogError("Template \"" + name + "\": nested deeper than " + std::to_string(maxNesting) +
                        " levels of arrays and objects; not read");
        return nullptr;
    }
    const json root = json::parse(text, nullptr, false);
    // Requiring an object here guarantees that readNode adds at least the root, which instantiate
    // relies on when it takes m_nodes.front().
    if (root.is_discarded() || !root.is_object()) {
        Debug::LogError("Template \"" + name + "\": not a JSON object" +
                        (root.is_discarded() ? " (the text is not valid JSON)" : ""));
        return nullptr;
    }
    std::shared_ptr<UiTemplate> result(new UiTemplate());
    result->m_name = std::move(name);
    Parser(*result).readNodes(root);
    return result;
}

// `reported` belongs to the template's own entry and not to a built tree, so a problem that recurs
// with each instantiate call is logged the first time only.
void UiTemplate::reportOnce(bool& reported, const NodeEntry& node, const std::string& problem) const {
    if (reported)
        return;
    reported = true;
    Debug::LogError("Template \"" + m_name + "\": node \"" + node.path + "\": " + problem);
}

// Builds the tree in three passes over m_nodes and returns its root, created under `parent`.
// Fields wait for the second pass because a reference may point at any node, including one created
// after its holder.
Node* UiTemplate::instantiate(Node* parent) const {
    std::vector<Node*> nodes(m_nodes.size());
    std::vector<std::vector<Component*>> components(m_nodes.size());
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        const NodeEntry& entry = m_nodes[i];
        Node* node = Node::create(entry.name, i == 0 ? parent : nodes[size_t(entry.parent)]);
        // The root is held inactive, whatever the template says, until values, references and
        // bindings are set; activating it is the last step.
        if (i == 0 || !entry.active)
            node->setActive(false);
        nodes[i] = node;
        for (const auto& componentEntry : entry.components) {
            Component* component = componentEntry.componentClass->addTo(*node);
            if (component && !componentEntry.enabled)
                component->setEnabled(false);
            // The later passes pair components[i][c] with m_nodes[i].components[c], so this list
            // must keep the template's order and length.
            components[i].push_back(component);
        }
    }

    std::vector<Node*> targets;
    for (size_t i = 0; i < m_nodes.size(); ++i)
        for (size_t c = 0; c < m_nodes[i].components.size(); ++c) {
            Component* component = components[i][c];
            for (const Assignment& assignment : m_nodes[i].components[c].assignments) {
                if (assignment.field->shape == FieldShape::Value) {
                    assignment.field->assign(*component, assignment.value);
                    continue;
                }
                targets.clear();
                for (int target : assignment.nodes)
                    targets.push_back(target < 0 ? nullptr : nodes[size_t(target)]);
                if (!assignment.field->assignReferences(*component, targets))
                    reportOnce(assignment.reported, m_nodes[i],
                               "field \"" + assignment.field->name + "\" of " +
                                   m_nodes[i].components[c].componentClass->name() +
                                   ": the node it names has no component of the field's type");
            }
        }

    for (size_t i = 0; i < m_nodes.size(); ++i)
        for (size_t c = 0; c < m_nodes[i].components.size(); ++c)
            for (const Binding& binding : m_nodes[i].components[c].bindings) {
                Component* target = binding.targetClass->findOn(*nodes[size_t(binding.targetNode)]);
                // One EventBindings component on the source node serves all of that node's
                // bindings: it is added at the first one, and later ones find it.
                auto* holder = nodes[i]->getComponent<EventBindings>();
                if (!holder)
                    holder = nodes[i]->addComponent<EventBindings>();
                std::string error;
                if (!holder->bind({components[i][c], binding.eventName, target, binding.method}, error))
                    reportOnce(binding.reported, m_nodes[i], "binding dropped: " + error);
            }

    // A root that the template marks inactive is returned inactive, and activating it is left to
    // the caller.
    if (m_nodes.front().active)
        nodes.front()->setActive(true);
    return nodes.front();
}
