#pragma once

#include "engine/ui/Geometry.h"

#include <string_view>

class Engine;
class Node;

// Finds the node a script names by a path of node names joined by "/". A path
// names every node whose full path from its root ends with those names, so
// "btn_money" names any node of that name and "UIHall/TopBar/btn_money" only
// the one under UIHall/TopBar. A part may pick one of several children of
// the same name by its place among them, counted from 1 in tree order with
// hidden ones included: "cover_sample[2]/Top/btn_play" is the play button of
// the second "cover_sample" of its parent.
namespace NodePath {
// Whether the node's full path ends with the names of `path`.
bool matches(const Node& node, std::string_view path);
// Of the active UI nodes that are drawn and that the path names, the one
// drawn last, which is the topmost; null when there is none.
Node* findTopmost(const Engine& engine, std::string_view path);
// The centre of a drawn UI node's rectangle, in screen pixels from the
// top-left corner.
Vec2 screenCentre(const Node& node);
} // namespace NodePath
