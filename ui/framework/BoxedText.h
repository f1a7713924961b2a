#pragma once

#include "engine/core/Args.h"

#include <any>
#include <string>

// Text forms of boxed values, for windows that show or log their arguments.
namespace BoxedText {
// Strings as they stand, booleans as True and False, numbers in the classic
// locale; other values by their type, as "<type>"; nothing as "null".
std::string of(const std::any& value);
// The whole array for log lines: ["message", True].
std::string of(const Args& values);
} // namespace BoxedText
