/*
 * Cuts sections out of text, splits them into lines and tab-separated fields, and reads fields as
 * integers. getStrLineArrEx2 chains the section cut and the two splits, with trim underneath.
 * str2int picks a hexadecimal, whole-number or fraction parser; each returns nullopt for malformed
 * text, so the error is logged in one place. Nothing is kept between calls.
 */
#include "core/CTools.h"

#include "engine/core/FloatChars.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

// The zero-width space U+200B lies just past the 0x2000 to 0x200A range and does not count, so
// trim leaves it in place.
bool isUnicodeWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Length in bytes of the UTF-8 sequence that starts with `lead`, or 0 for a
// byte that cannot start one.
size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    // The leading one bits give the length: 0xE3 is 1110 0011, so 3. A continuation byte such as
    // 0x80 matches no case and falls through to 0.
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

// Needs a whole sequence whose size agrees with its lead byte. The mask strips the length bits:
// for E3 80 80 it is 0x0F, leaving 3, and two shifts by six make U+3000.
char32_t decode(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    char32_t c = bytes.size() == 1 ? lead : lead & (0x7F >> bytes.size());
    for (size_t i = 1; i < bytes.size(); ++i)
        c = (c << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
    return c;
}

// Byte length of the white space at the start of `text`.
size_t leadingWhiteSpace(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        const size_t length = sequenceLength(static_cast<unsigned char>(text[at]));
        // The length is tested before decoding, so a stray byte or a sequence cut short by the end
        // of the text stops the run instead of being read.
        if (length == 0 || at + length > text.size() || !isUnicodeWhiteSpace(decode(text.substr(at, length))))
            break;
        at += length;
    }
    return at;
}

// Byte length of the white space at the end of `text`.
size_t trailingWhiteSpace(std::string_view text) {
    size_t end = text.size();
    while (end > 0) {
        size_t start = end - 1;
        // Steps back over continuation bytes to the lead byte, taking at most four bytes in all,
        // the longest sequence.
        while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        const std::string_view last = text.substr(start, end - start);
        // The whole character is judged, not its last byte: "à" is C3 A0, and its A0 must not pass
        // for a no-break space.
        if (sequenceLength(static_cast<unsigned char>(last[0])) != last.size() ||
            !isUnicodeWhiteSpace(decode(last)))
            break;
        end = start;
    }
    return text.size() - end;
}

// Eight digits fill the 32 bits, and the cast keeps the bit pattern: FFFFFFFF becomes -1.
std::optional<int32_t> parseHex(std::string_view digits) {
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

// from_chars takes a leading "-" but not "+".
std::string_view withoutPlus(std::string_view text) {
    // "+5" becomes "5", but "+-5" keeps its plus so that from_chars refuses it rather than reading
    // -5.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+')
        return text.substr(1);
    return text;
}

std::optional<int32_t> parseDecimal(std::string_view text) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so the end check is what refuses
    // "12a". A number too large for int32_t is refused too, not clamped.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Casting a double outside the target's range is undefined, hence the bounds first. NaN would pass
// both comparisons, so the caller must rule it out.
int32_t clampToInt32(double value) {
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Whether a decimal number that from_chars has matched is at least 1 in
// magnitude, read from its digits and exponent, so that values beyond the
// range of a double are told apart as tiny or huge.
bool reachesOne(std::string_view text) {
    const size_t exponentAt = text.find_first_of("eE");
    const std::string_view mantissa = text.substr(0, exponentAt);
    int64_t exponent = 0;
    if (exponentAt != std::string_view::npos) {
        std::string_view digits = text.substr(exponentAt + 1);
        const bool negative = !digits.empty() && digits[0] == '-';
        if (!digits.empty() && (digits[0] == '-' || digits[0] == '+'))
            digits.remove_prefix(1);
        // A bound far beyond any digit count keeps the sum below from overflowing.
        constexpr int64_t bound = int64_t{1} << 40;
        for (const char digit : digits)
            exponent = std::min(exponent * 10 + (digit - '0'), bound);
        exponent = negative ? -exponent : exponent;
    }
    // The value is 0.d1d2... times ten to the power order + exponent, d1 being
    // its first non-zero digit.
    int64_t order = 0;
    bool afterPoint = false;
    for (const char c : mantissa) {
        if (c == '.') {
            afterPoint = true;
        } else if (c == '0' && order <= 0) {
            // Zeros before the first non-zero digit count only after the point: 0.001 reaches its
            // 1 with order -2, being 0.1 times ten to the -2.
            order -= afterPoint ? 1 : 0;
        } else if (c >= '0' && c <= '9') {
            // The first digit that counts after the point settles it, as order is then final:
            // "12.5e-400" gives 2 - 400, which is below 1.
            if (afterPoint)
                return order + exponent >= 1;
            ++order;
        }
    }
    // Reached when no digit after the point decided it: "100." has order 3, while a mantissa of
    // zeros has no positive order and is never at least 1.
    return order > 0 && order + exponent >= 1;
}

std::optional<int32_t> parseFraction(std::string_view text) {
    double value = 0.0;
    const auto [end, error] = floatFromChars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Too small to hold cuts to 0; too large takes the limit of its sign.
        if (!reachesOne(text))
            return 0;
        return text[0] == '-' ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    }
    if (error != std::errc() || std::isnan(value))
        return std::nullopt;
    // Cuts toward zero, so "-2.9" gives -2, and clamps: "3000000000.0" gives the largest int32_t.
    return clampToInt32(std::trunc(value));
}

} // namespace

// The result is a view into the caller's text and must not outlive it. The end is measured after
// the start is removed, so all-blank text becomes empty and nothing is removed twice.
std::string_view CTools::trim(std::string_view text) {
    text.remove_prefix(leadingWhiteSpace(text));
    text.remove_suffix(trailingWhiteSpace(text));
    return text;
}

// A marker of nullopt stands for that end of the text. A marker that is given but not found yields
// nullopt, whereas two markers side by side yield an empty string.
std::optional<std::string> CTools::getSubString(std::optional<std::string_view> source,
                                                std::optional<std::string_view> startStr,
                                                std::optional<std::string_view> endStr) {
    if (!source || source->empty())
        return std::nullopt;
    size_t begin = 0;
    if (startStr) {
        const size_t found = source->find(*startStr);
        if (found == std::string_view::npos)
            return std::nullopt;
        begin = found + startStr->size();
    }
    size_t end = source->size();
    if (endStr) {
        // Searching from begin skips an end marker that stands before the start marker.
        end = source->find(*endStr, begin);
        if (end == std::string_view::npos)
            return std::nullopt;
    }
    return std::string(source->substr(begin, end - begin));
}

// Trims the whole text, then drops empty pieces: "1\t\t3" split at tabs gives two pieces, so a
// piece's index is not its column when a field is empty.
std::optional<std::vector<std::string>> CTools::splitStr(std::optional<std::string_view> source,
                                                         std::string_view splitStr, bool zeroToNull) {
    if (!source || source->empty())
        return std::nullopt;
    const std::string_view text = trim(*source);
    if (zeroToNull && text == "0")
        return std::nullopt;
    std::vector<std::string> pieces;
    size_t at = 0;
    while (at <= text.size()) {
        size_t next = splitStr.empty() ? std::string_view::npos : text.find(splitStr, at);
        if (next == std::string_view::npos)
            next = text.size();
        if (next > at)
            pieces.emplace_back(text.substr(at, next - at));
        // Moves on by at least one, so that an empty separator, which yields the whole text as one
        // piece, still ends the loop.
        at = next + std::max<size_t>(splitStr.size(), 1);
    }
    return pieces;
}

std::optional<std::vector<CTools::Row>> CTools::getStrLineArrEx2(std::optional<std::string_view> str,
                                                                 std::optional<std::string_view> startStr,
                                                                 std::optional<std::string_view> endStr) {
    const std::optional<std::string> section = getSubString(str, startStr, endStr);
    if (!section)
        return std::nullopt;
    // An empty section gives nullopt here, but a section of only white space gives an empty list
    // of rows.
    const std::optional<std::vector<std::string>> lines = splitStr(*section, "\n", false);
    if (!lines)
        return std::nullopt;
    std::vector<Row> rows;
    for (const std::string& line : *lines) {
        if (trim(line).empty())
            continue;
        // splitStr trims the line first, which also takes off the "\r" of a Windows line ending.
        // With zeroToNull false, a line holding just "0" stays a row.
        rows.push_back(splitStr(line, "\t", false).value_or(Row{}));
    }
    return rows;
}

// "0x1F" gives 31, "12" gives 12 and "1.9" gives 1. Missing or empty text gives 0 silently;
// unreadable text gives 0 with an error line, so the result alone does not tell a failure from a
// real zero.
int32_t CTools::str2int(std::optional<std::string_view> str) {
    if (!str || str->empty())
        return 0;
    const std::string_view text = *str;
    std::optional<int32_t> value;
    if (text.starts_with("0x") || text.starts_with("0X"))
        value = parseHex(text.substr(2));
    else if (text.find('.') == std::string_view::npos)
        value = parseDecimal(withoutPlus(trim(text)));
    else
        value = parseFraction(withoutPlus(trim(text)));
    if (!value) {
        Debug::LogError("转换" + excerpt(text) + "为int失败: not a number in the catalogue format");
        return 0;
    }
    return *value;
}

std::string CTools::excerpt(std::string_view text, size_t limit) {
    if (text.size() <= limit)
        return std::string(text);
    size_t cut = limit;
    // text[cut] is the first byte left out; while it is a continuation byte the cut would split a
    // character. With a limit of 4, "abcé" is cut to "abc" and the note says 5 bytes.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string CTools::strNull(std::optional<std::string_view> str) {
    // The match is exact and untrimmed, so " 0" and "00" are kept as text.
    if (!str || *str == "0")
        return {};
    return std::string(*str);
}
