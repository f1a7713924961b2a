#pragma once

#include "engine/text/TextLayout.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The rich-text tags of a text, found before layout so that a colour tag
// without its partner can be shown as plain text.
struct TextTag {
    enum class Kind : uint8_t { ColorOpen, ColorClose, Quad };

    // Byte range of the tag in the UTF-8 text.
    uint32_t begin = 0;
    uint32_t end = 0;
    Kind kind = Kind::ColorOpen;
    TextColor color;
    // The placeholder's height: UI units, or a percentage of the font size.
    float quadSize = 0;
    bool quadSizeIsPercent = false;
    // The placeholder's width as a factor of its height.
    float quadWidth = 1;

    float quadHeight(int fontSize) const {
        return quadSizeIsPercent ? quadSize * static_cast<float>(fontSize) / 100.0f : quadSize;
    }
};

// The well-formed tags in text order; paired colour tags only.
std::vector<TextTag> findTextTags(std::string_view text);
