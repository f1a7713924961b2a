/*
 * Moves nodes between parents with a clean local transform, and clears a node's children.
 */
#include "ui/framework/MonoExtension.h"

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

namespace {

// Rotations of nested UI nodes add up, counter-clockwise, in degrees.
float worldRotation(const Node* node) {
    float degrees = 0;
    for (; node; node = node->parent())
        if (const RectTransform* rect = RectTransform::of(node))
            degrees += rect->localRotation();
    return degrees;
}

} // namespace

void MonoExtension::SetParent2(Node* node, Node* parent, bool worldPositionStays) {
    // Read before the move, because setParent changes the chain of parents that the sum walks.
    const float keptRotation = worldRotation(node);
    node->setParent(parent);
    RectTransform* rect = RectTransform::of(node);
    if (!rect)
        return;
    // A node turned 30 degrees that goes under a parent turned 90 gets 30 - 90 = -60, so its sum
    // stays 30.
    rect->setLocalRotation(worldPositionStays ? keptRotation - worldRotation(parent) : 0.0f);
    rect->setLocalPosition({0, 0});
    rect->setLocalScale({1, 1});
}

void MonoExtension::DestroyChildren(Node* node) {
    for (size_t i = 0; i < node->childCount(); ++i)
        Node::destroy(node->child(i));
}
