/*
 * Cuts a text's beginning at a line break and closes it with an ellipsis, working in UTF-8 bytes
 * once the UTF-16 limit is converted.
 */
#include "screens/ChapterPreview.h"

#include "engine/text/LineBreaks.h"
#include "engine/text/TextLayout.h"
#include "engine/text/Utf16.h"

#include <algorithm>

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

bool dropsBeforeTheEllipsis(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '.' || c == ',' || c == ';' || c == ':' || c == '-';
}

} // namespace

namespace ChapterPreview {

std::string of(std::string_view text) {
    // A text of 100 units is cut at 50, one of 1000 at 200. Empty text gives an empty preview
    // without an ellipsis.
    const size_t cut = utf8Offset(text, std::min(length, utf16Length(text) / 2));
    if (cut == 0)
        return {};
    // The character after the cut decides whether a line may start there.
    const size_t context = cut < text.size() ? cut + static_cast<size_t>(decodeUtf8(text, cut).bytes) : cut;
    const std::vector<uint32_t> breaks = findLineBreaks(text.substr(0, context), {}, Typesetting::Plain);
    const auto last = std::upper_bound(breaks.begin(), breaks.end(), static_cast<uint32_t>(cut));
    size_t end = last == breaks.begin() ? cut : *(last - 1);
    while (end > 0 && dropsBeforeTheEllipsis(text[end - 1]))
        --end;
    // Everything before the break was blanks or punctuation, so the plain cut is used instead.
    if (end == 0)
        end = cut;
    return std::string(text.substr(0, end)) + std::string(kEllipsis);
}

} // namespace ChapterPreview
