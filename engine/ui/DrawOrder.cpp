/*
 * Walks down from each engine root and stops at the first live canvas on every path, so nested
 * canvases are not listed.
 */
#include "engine/ui/DrawOrder.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"

namespace {

void collectCanvases(const Node& node, std::vector<const Canvas*>& out) {
    if (!node.activeInHierarchy())
        return;
    // A disabled canvas does not end the walk: live canvases below it are still found.
    if (const Canvas* canvas = findUiPart<Canvas>(node); canvas && canvas->isActiveAndEnabled()) {
        out.push_back(canvas);
        return;
    }
    for (size_t i = 0; i < node.childCount(); ++i)
        collectCanvases(*node.child(i), out);
}

} // namespace

namespace DrawOrder {

void drawnCanvases(const Engine& engine, std::vector<const Canvas*>& out) {
    out.clear();
    for (size_t i = 0; i < engine.rootCount(); ++i)
        collectCanvases(*engine.root(i), out);
}

} // namespace DrawOrder
