// Node paths, as scripts name nodes, looked up in a small hall-like tree.
#include "app/NodePath.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/device/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiNode.h"
#include "fuzz/FuzzSupport.h"

#include <cstdlib>

namespace {

Node* buildTree() {
    Screen::setSize(540, 960);
    Canvas* canvas = Canvas::create("Canvas");
    Node* hall = UiNode::create("UIHall", canvas->node());
    Node* bar = UiNode::create("TopBar", hall);
    UiNode::create("btn_money", bar);
    // Three rows with the same name and the same children make one path fit several nodes.
    for (int i = 0; i < 3; ++i) {
        Node* row = UiNode::create("cover_sample", hall);
        UiNode::create("btn_play", UiNode::create("Top", row));
        UiNode::create("name with blanks", row);
    }
    UiNode::create("", hall);
    UiNode::create("[2]", hall);
    // The bar's only child, btn_money, is the node each input is matched against.
    return bar->child(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Engine and tree are built at the first input and kept for later ones, so the steps below
    // must not change them.
    static Engine* engine = new Engine;
    static Node* button = buildTree();
    const std::string_view path = FuzzSupport::text(data, size);
    const bool matches = NodePath::matches(*button, path);
    Node* found = NodePath::findTopmost(*engine, path);
    if (found && !NodePath::matches(*found, path))
        std::abort();
    // Only existence is compared: when several nodes fit the path, the one found need not be the
    // button. A path that fits the button must still find something.
    if (matches && !found)
        std::abort();
    if (found)
        (void)NodePath::screenCentre(*found);
    return 0;
}
