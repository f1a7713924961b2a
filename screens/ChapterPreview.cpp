#include "screens/ChapterPreview.h"

#include "engine/text/Utf16.h"

#include <algorithm>

namespace ChapterPreview {

std::string of(std::string_view text) {
    return std::string(utf16Prefix(text, std::min(length, utf16Length(text) / 2)));
}

} // namespace ChapterPreview
