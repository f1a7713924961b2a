/*
 * Runs isValidUtf8 over a table of byte strings and names the failing row.
 */
#include "engine/device/Utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Test, WellFormedTextOnly) {
    // The text is a std::string so that a NUL can sit inside it. The limit is tested from both
    // sides: f4 8f bf bf is U+10FFFF, while f4 90 80 80 would be U+110000. The overlong c0 af
    // would decode to 2f, which fits in one byte.
    const struct {
        const char* name;
        std::string text;
        bool valid;
    } cases[] = {
        {"ascii", "plain text", true},
        {"empty", "", true},
        {"nul byte", std::string("a\0b", 3), true},
        {"chinese", "等待获取UUID", true},
        {"emoji", "🌙", true},
        {"highest code point", "\xf4\x8f\xbf\xbf", true},
        {"stray continuation", "\x80", false},
        {"truncated sequence", "\xe7\xad", false},
        {"overlong slash", "\xc0\xaf", false},
        {"overlong three bytes", "\xe0\x80\xaf", false},
        {"surrogate half", "\xed\xa0\x80", false},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false},
        {"invalid lead", "\xff", false},
        {"missing continuation", "\xc3(", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidUtf8(c.text), c.valid) << c.name;
    }
}

} // namespace
