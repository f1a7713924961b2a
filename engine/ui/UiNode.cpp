/*
 * Makes a named node that already has its RectTransform when callers get it.
 */
#include "engine/ui/UiNode.h"

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

Node* UiNode::create(std::string name, Node* parent) {
    Node* node = Node::create(std::move(name), parent);
    node->addComponent<RectTransform>();
    return node;
}
