#pragma once

#include "core/MyEvent.h"

#include <cstdint>

class Node;

// The unlock dialog in the reader's colours: a light card over the white and
// yellow themes, a dark one over black. Every text keeps at least 4.5:1
// against the card, its explanation at least 7:1. Colours are 0xRRGGBB.
struct DialogTheme {
    uint32_t panel;
    uint32_t closeCircle;
    uint32_t closeCross;
    uint32_t title;
    uint32_t body;
    uint32_t balance;

    // A theme outside the three is shown as the default, black.
    static const DialogTheme& of(ThemeColor theme);
    // Paints the dialog's card and texts under its window node.
    void apply(Node& dialog) const;
};
