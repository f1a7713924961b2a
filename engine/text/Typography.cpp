/*
 * Chooses a display character by looking only at the neighbours of a byte offset in the stored
 * text. Double quotes depend on the character before; single quotes may also look ahead, and
 * hyphens look both ways. Nothing is remembered between calls, so characters can be asked for in
 * any order.
 */
#include "engine/text/Typography.h"

#include "engine/text/Utf16.h"

#include <array>
#include <cctype>

namespace {

constexpr char32_t kLeftDouble = 0x201C;
constexpr char32_t kRightDouble = 0x201D;
constexpr char32_t kLeftSingle = 0x2018;
constexpr char32_t kRightSingle = 0x2019;
constexpr char32_t kEnDash = 0x2013;
constexpr char32_t kEmDash = 0x2014;

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The character before a byte offset, or 0 at the start of the text.
char32_t before(std::string_view text, size_t offset) {
    if (offset == 0)
        return 0;
    size_t start = offset - 1;
    // Steps back over continuation bytes to the lead byte, at most four bytes before the offset,
    // the longest UTF-8 sequence.
    while (start > 0 && offset - start < 4 && isContinuation(static_cast<unsigned char>(text[start])))
        --start;
    return decodeUtf8(text, start).codepoint;
}

char32_t after(std::string_view text, size_t offset) {
    return offset < text.size() ? decodeUtf8(text, offset).codepoint : 0;
}

bool isSpace(char32_t c) {
    // Zero stands for either edge of the text, so a quote at the very start opens.
    return c == 0 || c == ' ' || c == '\n' || c == '\t' || c == 0xA0;
}

// Where a quote opens: at the start, after a blank, an opening bracket, a
// dash or another opening quote.
bool opensAfter(char32_t c) {
    return isSpace(c) || c == '(' || c == '[' || c == '{' || c == '-' || c == kEnDash || c == kEmDash ||
           c == kLeftDouble || c == kLeftSingle || c == '"' || c == '\'' || c == '>';
}

bool startsElision(std::string_view text, size_t offset) {
    static constexpr std::array<std::string_view, 8> kElisions = {"em",    "tis",   "twas", "til",
                                                                  "cause", "round", "n",    "bout"};
    for (std::string_view word : kElisions) {
        // The offset must not exceed the text size, or this unsigned subtraction wraps.
        if (text.size() - offset < word.size())
            continue;
        bool same = true;
        for (size_t k = 0; k < word.size() && same; ++k)
            same = std::tolower(static_cast<unsigned char>(text[offset + k])) == word[k];
        const size_t end = offset + word.size();
        // The word must end here: 'em matches, 'empty does not.
        if (same && (end == text.size() || !std::isalpha(static_cast<unsigned char>(text[end]))))
            return true;
    }
    return false;
}

char32_t shownHyphen(std::string_view text, size_t offset) {
    // Tested first so that in "a---b" the middle hyphen is absorbed instead of becoming a second
    // em dash.
    if (offset > 0 && text[offset - 1] == '-')
        return Typography::kAbsorbed;
    if (offset + 1 < text.size() && text[offset + 1] == '-')
        return kEmDash;
    // A leading hyphen, as in "- item", stays a hyphen although the start counts as blank.
    if (isSpace(before(text, offset)) && offset > 0 && (offset + 1 == text.size() || text[offset + 1] == ' '))
        return kEnDash;
    return '-';
}

} // namespace

namespace Typography {

char32_t shown(std::string_view text, size_t offset, char32_t stored) {
    switch (stored) {
    case '"':
        return opensAfter(before(text, offset)) ? kLeftDouble : kRightDouble;
    case '\'': {
        if (!opensAfter(before(text, offset)))
            return kRightSingle;
        const char32_t next = after(text, offset + 1);
        // The apostrophe in '90s stands for dropped digits, so it curls right even after a blank.
        if ((next >= '0' && next <= '9') || startsElision(text, offset + 1))
            return kRightSingle;
        return kLeftSingle;
    }
    case '-':
        return shownHyphen(text, offset);
    default:
        return stored;
    }
}

} // namespace Typography
