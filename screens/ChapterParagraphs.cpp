/*
 * Walks the text line by line with two positions in step, a UTF-8 byte offset for slicing and a
 * UTF-16 index for the reported starts.
 */
#include "screens/ChapterParagraphs.h"

#include "engine/text/Utf16.h"

#include <algorithm>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

std::vector<SpokenParagraph> chapterParagraphs(std::string_view text, int32_t from) {
    std::vector<SpokenParagraph> out;
    size_t byte = utf8Offset(text, std::max(from, 0));
    int32_t unit = utf16Length(text.substr(0, byte));
    while (byte < text.size()) {
        size_t end = text.find('\n', byte);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(byte, end - byte);
        const auto first = std::find_if_not(line.begin(), line.end(), isBlank);
        if (first != line.end()) {
            const size_t skipped = static_cast<size_t>(first - line.begin());
            const auto last = std::find_if_not(line.rbegin(), line.rend(), isBlank).base();
            out.push_back({unit + static_cast<int32_t>(skipped), std::string(first, last)});
        }
        // The newline counts as one unit. In "  Hi\n\nYo" the starts are 2 and 6: the first line
        // takes 5 units and the empty one 1.
        unit += utf16Length(line) + (end < text.size() ? 1 : 0);
        byte = end + 1;
    }
    return out;
}
