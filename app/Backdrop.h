#pragma once

#include "engine/ui/Geometry.h"

// The theme's background, behind every screen: the window shows it before the
// first screen is drawn, and beside the screens when it is wider than they are.
inline constexpr Color backdropColor{0x15 / 255.0f, 0x15 / 255.0f, 0x1D / 255.0f};
