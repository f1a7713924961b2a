#include "engine/text/LineBreaks.h"

#include "engine/core/Log.h"
#include "engine/text/TextLayout.h"
#include "engine/text/Typography.h"
#include "engine/text/Utf16.h"

#include <array>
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

// Fills the view with the text's bytes [from, to); a text has no more UTF-16
// units than bytes.
void fillView(RulesView& view, std::string_view text, size_t from, size_t to,
              const std::vector<TextTag>& tags, Typesetting typesetting) {
    view.units.resize(to - from);
    view.offsets.resize(to - from + 1);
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
    const size_t size = to;
    size_t nextTag = 0;
    size_t tagAt = tags.empty() ? size : tags[0].begin;
    size_t i = from;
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

// The rules for the text's bytes [from, to), a whole paragraph or the whole
// text, through ICU's iterator.
void appendRuleBreaks(UBreakIterator* iterator, std::string_view text, size_t from, size_t to,
                      const std::vector<TextTag>& tags, Typesetting typesetting,
                      std::vector<uint32_t>& breaks) {
    static RulesView s_view;
    fillView(s_view, text, from, to, tags, typesetting);
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(iterator, s_view.units.data(), static_cast<int32_t>(s_view.units.size()), &status);
    if (U_FAILURE(status))
        return;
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
}

// Prose of ASCII letters, digits, spaces and . , ; : ' " ! ? only, in which
// the rules come down to two: a line may start after spaces, but not with
// . , ; : ! or ?, and after ! or ? with a letter or a digit. The tests hold
// this to what the iterator answers.
constexpr auto kProseBytes = [] {
    std::array<bool, 256> prose{};
    for (const char c :
         std::string_view("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,;:'\"!?"))
        prose[static_cast<unsigned char>(c)] = true;
    return prose;
}();

bool isAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isProse(std::string_view text, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        if (!kProseBytes[static_cast<unsigned char>(text[i])] && !(text[i] == '\n' && i + 1 == to))
            return false;
    return true;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

void appendProseBreaks(std::string_view text, size_t from, size_t to, std::vector<uint32_t>& breaks) {
    for (size_t i = from + 1; i < to; ++i) {
        const char c = text[i];
        const char before = text[i - 1];
        if (c == ' ' || c == '\n')
            continue;
        const bool separator = c == '.' || c == ',' || c == ';' || c == ':';
        // After spaces a separator starts a line only as a number's (" .5").
        const bool afterSpaces =
            before == ' ' && (separator ? i + 1 < to && isDigit(text[i + 1]) : c != '!' && c != '?');
        const bool afterExclamation = (before == '!' || before == '?') && isAlnum(c);
        if (afterSpaces || afterExclamation)
            breaks.push_back(static_cast<uint32_t>(i));
    }
}

} // namespace

std::vector<uint32_t> findLineBreaks(std::string_view text, const std::vector<TextTag>& tags,
                                     Typesetting typesetting) {
    std::vector<uint32_t> breaks;
    if (text.empty())
        return breaks;
    UBreakIterator* iterator = lineIterator();
    if (!iterator)
        return breaksAfterSpaces(text);
    // A line break ends what the rules look back on, so paragraphs are read
    // one by one, and plain prose without the iterator. Text with tags is
    // read whole.
    if (!tags.empty()) {
        appendRuleBreaks(iterator, text, 0, text.size(), tags, typesetting, breaks);
        return breaks;
    }
    for (size_t from = 0; from < text.size();) {
        const size_t end = text.find('\n', from);
        const size_t to = end == std::string_view::npos ? text.size() : end + 1;
        if (isProse(text, from, to))
            appendProseBreaks(text, from, to, breaks);
        else
            appendRuleBreaks(iterator, text, from, to, tags, typesetting, breaks);
        from = to;
    }
    return breaks;
}

std::vector<uint32_t> findLineBreaksByTheIterator(std::string_view text, const std::vector<TextTag>& tags,
                                                  Typesetting typesetting) {
    std::vector<uint32_t> breaks;
    if (UBreakIterator* iterator = lineIterator(); iterator && !text.empty())
        appendRuleBreaks(iterator, text, 0, text.size(), tags, typesetting, breaks);
    return breaks;
}
