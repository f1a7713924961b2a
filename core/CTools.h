#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Readers of the catalogue text format: a section between a start marker and
// "[end]", one row per line, fields separated by tabs. A missing text
// (std::nullopt) and an empty one differ where the comments say so.
//
// White space is every Unicode White_Space character, so blank lines, CR LF
// line ends and trailing tabs are harmless.
class CTools {
public:
    using Row = std::vector<std::string>;

    // The text between the end of the first `startStr` and the first `endStr`
    // after it. Missing when `source` is missing or empty, or a given marker is
    // not found; a missing `startStr` means from the start, a missing `endStr` to the end.
    static std::optional<std::string> getSubString(std::optional<std::string_view> source,
                                                   std::optional<std::string_view> startStr,
                                                   std::optional<std::string_view> endStr);

    // `source` trimmed and cut at every `splitStr`, empty pieces dropped.
    // Missing when `source` is missing or empty, or when `zeroToNull` is set and
    // the trimmed text is exactly "0".
    static std::optional<std::vector<std::string>> splitStr(std::optional<std::string_view> source,
                                                            std::string_view splitStr, bool zeroToNull);

    // The rows of the section between the two markers, each cut into its fields.
    // Missing when there is no section or the section is empty.
    static std::optional<std::vector<Row>> getStrLineArrEx2(std::optional<std::string_view> str,
                                                            std::optional<std::string_view> startStr,
                                                            std::optional<std::string_view> endStr);

    // A catalogue number: empty gives 0; "0x"/"0X" and up to 8 hexadecimal
    // digits as a 32-bit two's-complement value; a decimal integer; or, with a
    // ".", a decimal number cut toward zero and clamped to the 32-bit range.
    // Anything else gives 0 and an error line.
    static int32_t str2int(std::optional<std::string_view> str);

    // The empty string for a missing text or "0", else the text itself.
    static std::string strNull(std::optional<std::string_view> str);

    // `text` without Unicode white space at either end.
    static std::string_view trim(std::string_view text);

    // The text for an error line: at most `limit` bytes of it, cut between
    // whole UTF-8 characters, and the full size when it was cut.
    static std::string excerpt(std::string_view text, size_t limit = 300);
};
