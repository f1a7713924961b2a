/*
 * Tables of inputs pin down how the static text helpers of CTools turn optional text into numbers,
 * sections, pieces and trimmed text. Missing text goes in as std::nullopt and is tested apart from
 * empty text, since some helpers answer with nullopt themselves. The number conversion is checked
 * twice per row, by its result and by whether it logs an error. That log capture is made anew for
 * each row, so a line logged for one input cannot count for the next.
 */
#include "core/CTools.h"
#include "engine/core/LogCapture.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using Texts = std::optional<std::vector<std::string>>;

// logsError tells apart two ways to get 0: missing or empty text gives it silently, while "abc"
// gives it with an error line.
struct NumberCase {
    std::optional<std::string> text;
    int32_t expected;
    bool logsError;
};

TEST(CToolsTest, str2intReadsEveryNumberForm) {
    constexpr int32_t max = std::numeric_limits<int32_t>::max();
    constexpr int32_t min = std::numeric_limits<int32_t>::min();
    // Hexadecimal digits are taken as 32 bits and read as signed, so 0xFFFFFFFF is -1. Decimal
    // text takes one of two ways: a whole number out of range fails, so 2147483648 gives 0 and an
    // error, but text with a point is cut toward zero and clamped, so 3000000000.5 gives
    // 2147483647. The rows with 330 zeros go beyond the range of a double and must still end at 0
    // or a limit without an error.
    const NumberCase cases[] = {
        {std::nullopt, 0, false},
        {"", 0, false},
        {"0x1F", 31, false},
        {"0X10", 16, false},
        {"0xFFFFFFFF", -1, false},
        {"0x80000000", min, false},
        {"0x", 0, true},
        {"0x123456789", 0, true},
        {"0x-1", 0, true},
        {"0xG1", 0, true},
        {"42", 42, false},
        {" +42 ", 42, false},
        {"-42", -42, false},
        {"2147483647", max, false},
        {"2147483648", 0, true},
        {"--1", 0, true},
        {"12.9", 12, false},
        {"-2.5", -2, false},
        {"7.99", 7, false},
        {"+0.5", 0, false},
        {"3000000000.5", max, false},
        {"-3000000000.5", min, false},
        {"1.5e3", 1500, false},
        {"0." + std::string(330, '0') + "1", 0, false},
        {"-0." + std::string(330, '0') + "1", 0, false},
        {"1." + std::string(330, '0') + "1e-330", 0, false},
        {"1" + std::string(330, '0') + ".5", max, false},
        {"-1.5e400", min, false},
        {"1.5e-400", 0, false},
        {"0.5e99999999999999999999", max, false},
        {".", 0, true},
        {"abc", 0, true},
        {"1,5", 0, true},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text.value_or("(missing)"));
        LogCapture log;
        EXPECT_EQ(CTools::str2int(c.text), c.expected);
        EXPECT_EQ(log.contains(LogLevel::Error, "转换" + c.text.value_or("") + "为int失败"), c.logsError);
    }
}

TEST(CToolsTest, strNullTreatsOnlyZeroAsEmpty) {
    EXPECT_EQ(CTools::strNull(std::nullopt), "");
    EXPECT_EQ(CTools::strNull("0"), "");
    EXPECT_EQ(CTools::strNull("00"), "00");
    EXPECT_EQ(CTools::strNull(" 0"), " 0");
}

// A missing start takes the text from its beginning, a missing end takes it to its end.
struct SubStringCase {
    std::optional<std::string> source, start, end;
    std::optional<std::string> expected;
};

TEST(CToolsTest, getSubStringTakesFirstMarkersInOrder) {
    // The end marker is sought behind the start marker, so the leading [end] in
    // "[end]x[a]y[end]z[end]" is passed over and "y" results. Markers that touch give empty text,
    // not nullopt.
    const SubStringCase cases[] = {
        {std::nullopt, "[a]", "[end]", std::nullopt},
        {"", "[a]", "[end]", std::nullopt},
        {"x[a]y[end]", "[b]", "[end]", std::nullopt},
        {"x[a]y", "[a]", "[end]", std::nullopt},
        {"[end]x[a]y[end]z[end]", "[a]", "[end]", "y"},
        {"x[a]y[a]z[end]", "[a]", "[end]", "y[a]z"},
        {"x[end]", std::nullopt, "[end]", "x"},
        {"x[a]y", "[a]", std::nullopt, "y"},
        {"[a][end]", "[a]", "[end]", ""},
    };
    for (const SubStringCase& c : cases) {
        SCOPED_TRACE(c.source.value_or("(missing)"));
        EXPECT_EQ(CTools::getSubString(c.source, c.start, c.end), c.expected);
    }
}

TEST(CToolsTest, splitStrTrimsAndDropsEmptyPieces) {
    EXPECT_EQ(CTools::splitStr(std::nullopt, ",", false), std::nullopt);
    EXPECT_EQ(CTools::splitStr("", ",", false), std::nullopt);
    EXPECT_EQ(CTools::splitStr(" 0\t", ",", true), std::nullopt);
    EXPECT_EQ(CTools::splitStr("0", ",", false), Texts({"0"}));
    // Only the outer ends of the whole text are trimmed: the blank after b stays because a comma
    // follows it.
    EXPECT_EQ(CTools::splitStr(",a,,b ,", ",", false), Texts({"a", "b "}));
    // Spelling out the vector makes an optional that holds an empty list, which differs from the
    // nullopt expected for empty text.
    EXPECT_EQ(CTools::splitStr(" \r\n ", ",", false), Texts(std::vector<std::string>{}));
}

// Trimming goes by whole UTF-8 sequences: E3 80 begins U+3000 (E3 80 80) but is incomplete, so it
// is kept.
TEST(CToolsTest, trimRemovesUnicodeWhiteSpaceOnly) {
    EXPECT_EQ(CTools::trim("\u00A0\u3000 a b\u2028\t\r\n"), "a b");
    EXPECT_EQ(CTools::trim("\u200Bx"), "\u200Bx") << "a zero-width space is not white space";
    EXPECT_EQ(CTools::trim("\xE3\x80"), "\xE3\x80") << "a cut sequence stays";
}

} // namespace
