#pragma once

class Node;

// Node operations of the window system and the screens.
class MonoExtension {
public:
    // Makes `node` a child of `parent` (a scene root when null). Its local
    // rotation becomes none, unless `worldPositionStays` keeps its world
    // rotation; its local position always becomes (0, 0) and its scale (1, 1).
    static void SetParent2(Node* node, Node* parent, bool worldPositionStays);
    // Destroys every child of `node` at the end of the frame; until then they
    // are still found, so callers may build new children at once.
    static void DestroyChildren(Node* node);
};
