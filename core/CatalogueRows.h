#pragma once

#include "core/CTools.h"

#include <optional>
#include <string_view>
#include <vector>

// Fields of a catalogue row that the readers use; later fields are ignored.
inline constexpr size_t catalogueFieldCount = 7;

// The rows of a catalogue section that have the seven fields every catalogue
// row needs. A shorter row is skipped with an error line naming the file and
// the row; a text without its section gives no rows and an error line.
std::vector<CTools::Row> readCatalogueRows(std::optional<std::string_view> text, std::string_view startMarker,
                                           std::string_view file);
