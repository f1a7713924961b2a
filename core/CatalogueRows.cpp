#include "core/CatalogueRows.h"

#include "engine/core/Log.h"

#include <string>

namespace {

std::string joinFields(const CTools::Row& row) {
    std::string text;
    for (const std::string& field : row)
        text += (text.empty() ? "" : "\\t") + field;
    return text;
}

} // namespace

std::vector<CTools::Row> readCatalogueRows(std::optional<std::string_view> text, std::string_view startMarker,
                                           std::string_view file) {
    std::vector<CTools::Row> rows;
    // A missing text has had its error line from the loader; a text without
    // its section is a damaged catalogue, which would otherwise show nothing without a word.
    if (text && !CTools::getSubString(text, startMarker, "[end]")) {
        Debug::LogError(std::string(file) + ": there is no " + std::string(startMarker) +
                        " section ending with [end], so it has no rows");
        return rows;
    }
    const auto section = CTools::getStrLineArrEx2(text, startMarker, "[end]");
    if (!section)
        return rows;
    for (size_t i = 0; i < section->size(); ++i) {
        const CTools::Row& row = (*section)[i];
        if (row.size() < catalogueFieldCount) {
            Debug::LogError(std::string(file) + ": row " + std::to_string(i + 1) + " skipped, it has " +
                            std::to_string(row.size()) + " of the " + std::to_string(catalogueFieldCount) +
                            " fields: \"" + CTools::excerpt(joinFields(row)) + "\"");
            continue;
        }
        rows.push_back(row);
    }
    return rows;
}
