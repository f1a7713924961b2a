#pragma once

#include <cstdint>

class Node;

// A process-wide counter of visible UI changes: every change that can alter
// the drawn picture (placement, activation, tree order, graphics, groups,
// masks) bumps it, so a renderer can skip a frame in which it did not move.
class UiVersion {
public:
    static uint64_t current() { return s_value; }
    static void bump() { ++s_value; }
    // The same for a change on this node, which its subtree and those of its
    // ancestors also note (see SubtreeBounds), and which the layout
    // controllers on the way up hear of.
    static void bump(const Node* node);

private:
    static inline uint64_t s_value = 1;
};
