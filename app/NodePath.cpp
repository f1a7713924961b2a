#include "app/NodePath.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawOrder.h"
#include "engine/ui/RectTransform.h"

#include <cassert>
#include <charconv>
#include <vector>

namespace {

// Whether a path part names the node: by its name alone, or as "name[k]", the
// k-th child of that name of the node's parent (counted from 1, hidden
// children included). A name that itself ends in brackets still matches as
// it stands.
bool partNames(const Node& node, std::string_view part) {
    if (node.name() == part)
        return true;
    const size_t open = part.rfind('[');
    if (open == std::string_view::npos || open == 0 || part.size() < open + 3 || part.back() != ']')
        return false;
    const std::string_view name = part.substr(0, open);
    const std::string_view digits = part.substr(open + 1, part.size() - open - 2);
    size_t wanted = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), wanted);
    if (error != std::errc{} || end != digits.data() + digits.size() || wanted == 0 || node.name() != name)
        return false;
    const Node* parent = node.parent();
    if (!parent)
        return wanted == 1;
    size_t seen = 0;
    for (size_t i = 0; i < parent->childCount(); ++i) {
        const Node* sibling = parent->child(i);
        if (sibling->name() == name && ++seen == wanted)
            return sibling == &node;
    }
    return false;
}

// The last match in tree order in the subtree of `node`, among active UI nodes.
void findLast(Node& node, std::string_view path, Node*& found) {
    if (!node.activeInHierarchy())
        return;
    if (RectTransform::of(&node) && NodePath::matches(node, path))
        found = &node;
    for (size_t i = 0; i < node.childCount(); ++i)
        findLast(*node.child(i), path, found);
}

} // namespace

namespace NodePath {

bool matches(const Node& node, std::string_view path) {
    const Node* current = &node;
    while (true) {
        const size_t slash = path.rfind('/');
        const std::string_view part = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (!current || !partNames(*current, part))
            return false;
        if (slash == std::string_view::npos)
            return true;
        path = path.substr(0, slash);
        current = current->parent();
    }
}

Node* findTopmost(const Engine& engine, std::string_view path) {
    std::vector<const Canvas*> canvases;
    DrawOrder::drawnCanvases(engine, canvases);
    Node* found = nullptr;
    for (const Canvas* canvas : canvases)
        findLast(*canvas->node(), path, found);
    return found;
}

Vec2 screenCentre(const Node& node) {
    const RectTransform* rect = RectTransform::of(&node);
    const Canvas* canvas = Canvas::of(&node);
    assert(rect && canvas && "only drawn UI nodes have a place on the screen");
    // Canvases follow the screen's size lazily, and the rectangles below them with them.
    for (const Node* above = &node; above; above = above->parent())
        if (const Canvas* own = above->getComponent<Canvas>())
            own->fitToScreen();
    return canvas->canvasToScreen(rect->localToWorld(rect->rect().center()));
}

} // namespace NodePath
