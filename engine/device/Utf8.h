#pragma once

#include <string_view>

// True for well-formed UTF-8: no stray continuation bytes, no overlong forms,
// no surrogate halves, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);
