#pragma once

#include <cstddef>
#include <string_view>

// Whether a JSON text opens more than `limit` arrays and objects inside one
// another anywhere. Reading the text needs no stack, so a text nested deeper
// than a reader can take is found before it is parsed. Brackets inside strings
// do not count; the text need not be valid JSON.
bool jsonNestedDeeperThan(std::string_view text, size_t limit);
