#pragma once

#include <string_view>

// Steps whose subsystem this build does not have yet (the window system, the
// purchase flow's default handling) log what they would have done, as one
// ordinary line "not built yet: <what>", instead of doing it.
namespace NotBuilt {
void log(std::string_view what);
} // namespace NotBuilt
