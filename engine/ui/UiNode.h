#pragma once

#include <string>

class Node;

namespace UiNode {
// Creates a node with a RectTransform under `parent` (a scene root when null).
Node* create(std::string name, Node* parent);
} // namespace UiNode
