#pragma once

#include <optional>
#include <string>
#include <string_view>

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
namespace Base64 {

std::string encode(std::string_view bytes);
// The same into `text`, which is sized once and keeps its capacity between calls.
void encode(std::string_view bytes, std::string& text);

// Strict: the text must be whole four-character groups of the standard
// alphabet, with "=" padding only at its end. Anything else, white space
// included, gives no value.
std::optional<std::string> decode(std::string_view text);

} // namespace Base64
