#include "engine/text/LineBreaks.h"

#include "engine/core/Log.h"
#include "engine/text/TextLayout.h"
#include "engine/text/Typography.h"
#include "engine/text/Utf16.h"

#include <memory>
#include <unicode/ubrk.h>

namespace {

struct BreakIteratorClose {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

// One iterator for the process: opening one reads the rules, setting a text
// on it is cheap. Main thread only, as layout is.
UBreakIterator* lineIterator() {
    static std::unique_ptr<UBreakIterator, BreakIteratorClose> s_iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* iterator = ubrk_open(UBRK_LINE, "en", nullptr, 0, &status);
        if (U_FAILURE(status)) {
            Debug::LogError(std::string("LineBreaks: no line break iterator (") + u_errorName(status) +
                            "); lines break at spaces only");
            iterator = nullptr;
        }
        return std::unique_ptr<UBreakIterator, BreakIteratorClose>(iterator);
    }();
    return s_iterator.get();
}

constexpr uint32_t kInsideTag = UINT32_MAX;

// The text as the rules should see it, in UTF-16, with the byte offset where
// each unit's character starts.
struct RulesView {
    std::vector<UChar> units;
    std::vector<uint32_t> offsets;
};

// Fills the view; a text has no more UTF-16 units than bytes.
void fillView(RulesView& view, std::string_view text, const std::vector<TextTag>& tags,
              Typesetting typesetting) {
    view.units.resize(text.size());
    view.offsets.resize(text.size() + 1);
    UChar* units = view.units.data();
    uint32_t* offsets = view.offsets.data();
    size_t n = 0;
    auto put = [&](char32_t codepoint, uint32_t offset) {
        if (codepoint > 0xFFFF) {
            const char32_t v = codepoint - 0x10000;
            units[n] = static_cast<UChar>(0xD800 + (v >> 10));
            offsets[n++] = offset;
            units[n] = static_cast<UChar>(0xDC00 + (v & 0x3FF));
        } else {
            units[n] = static_cast<UChar>(codepoint);
        }
        offsets[n++] = offset;
    };
    const bool book = typesetting == Typesetting::Book;
    const size_t size = text.size();
    size_t nextTag = 0;
    size_t tagAt = tags.empty() ? size : tags[0].begin;
    size_t i = 0;
    while (i < size) {
        // Plain ASCII up to the next tag, the common case.
        for (; i < tagAt; ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte >= 0x80 || (book && Typography::mayChange(byte)))
                break;
            units[n] = byte;
            offsets[n++] = static_cast<uint32_t>(i);
        }
        if (i >= size)
            break;
        if (i == tagAt) {
            const TextTag& tag = tags[nextTag++];
            tagAt = nextTag < tags.size() ? tags[nextTag].begin : size;
            // Only the tag's first unit is a place a line may start.
            const int32_t count = utf16Length(text.substr(tag.begin, tag.end - tag.begin));
            for (int32_t k = 0; k < count; ++k)
                put(Typography::kAbsorbed, k == 0 ? static_cast<uint32_t>(i) : kInsideTag);
            i = tag.end;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            put(Typography::shown(text, i, byte), static_cast<uint32_t>(i));
            ++i;
            continue;
        }
        const DecodedChar decoded = decodeUtf8(text, i);
        put(decoded.codepoint, static_cast<uint32_t>(i));
        i += static_cast<size_t>(decoded.bytes);
    }
    view.units.resize(n);
    offsets[n] = static_cast<uint32_t>(size);
}

// Without the rules, a line may start after any run of spaces.
std::vector<uint32_t> breaksAfterSpaces(std::string_view text) {
    std::vector<uint32_t> breaks;
    for (size_t i = 1; i < text.size(); ++i)
        if (text[i - 1] == ' ' && text[i] != ' ' && text[i] != '\n')
            breaks.push_back(static_cast<uint32_t>(i));
    return breaks;
}

} // namespace

std::vector<uint32_t> findLineBreaks(std::string_view text, const std::vector<TextTag>& tags,
                                     Typesetting typesetting) {
    std::vector<uint32_t> breaks;
    UBreakIterator* iterator = lineIterator();
    if (text.empty())
        return breaks;
    if (!iterator)
        return breaksAfterSpaces(text);
    static RulesView s_view;
    fillView(s_view, text, tags, typesetting);
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(iterator, s_view.units.data(), static_cast<int32_t>(s_view.units.size()), &status);
    if (U_FAILURE(status))
        return breaks;
    const auto size = static_cast<int32_t>(s_view.units.size());
    for (int32_t unit = ubrk_next(iterator); unit != UBRK_DONE && unit < size; unit = ubrk_next(iterator)) {
        if (s_view.units[static_cast<size_t>(unit - 1)] == '\n')
            continue;
        const uint32_t offset = s_view.offsets[static_cast<size_t>(unit)];
        if (offset != kInsideTag)
            breaks.push_back(offset);
    }
    // The view's room is kept for the next text, up to a chapter's worth.
    if (s_view.units.capacity() > (1u << 20)) {
        s_view.units = {};
        s_view.offsets = {};
    }
    return breaks;
}
