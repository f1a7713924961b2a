#pragma once

#include <vector>

class Canvas;
class Engine;

// The order in which UI is drawn: the live canvases that lie in no other
// canvas, in tree order, each with its whole subtree (nested canvases
// included) in tree order. What is drawn later covers what was drawn before.
namespace DrawOrder {
// The canvases that are drawn, first to last.
void drawnCanvases(const Engine& engine, std::vector<const Canvas*>& out);
} // namespace DrawOrder
