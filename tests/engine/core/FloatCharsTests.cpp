/*
 * Feeds each text to strtodFromChars and to std::from_chars, as double and as float, and compares
 * the error code, the end position and, on success, the value.
 */
#include "engine/core/FloatChars.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string_view>

namespace {

// The web build reads numbers with strtodFromChars: it must take and refuse
// what std::from_chars does, with the same end and the same value.
template <typename Number>
void expectSameAsStandard(std::string_view text) {
    Number standard = -7, ours = -7;
    const auto expected = std::from_chars(text.data(), text.data() + text.size(), standard);
    const auto got = strtodFromChars(text.data(), text.data() + text.size(), ours);
    EXPECT_EQ(got.ec, expected.ec) << '"' << text << '"';
    EXPECT_EQ(got.ptr - text.data(), expected.ptr - text.data()) << '"' << text << '"';
    // After a failure only the code and the end are compared. NaN is left out because it never
    // equals itself.
    if (expected.ec == std::errc() && !std::isnan(standard)) {
        EXPECT_EQ(ours, standard) << '"' << text << '"';
    }
}

TEST(FloatChars, TheWebBuildsReaderTakesWhatFromCharsTakes) {
    for (std::string_view text :
         {"1.5",    "-2.25", "1e3",   "1E-3",      ".5",     "5.",     "-0",  "0",  "1e",
          "1.5abc", "12 ",   "inf",   "-infinity", "nan",    "",       "-",   "+1", " 1",
          "\t1",    "0x10",  "0X1p3", "1e400",     "-1e400", "1e-400", "abc", "e5", "."}) {
        expectSameAsStandard<double>(text);
        expectSameAsStandard<float>(text);
    }
    // A double holds these, a float doesn't: 3.5e38 is above its maximum of about 3.4e38, and
    // 1e-50 is below its smallest subnormal.
    for (std::string_view text : {"3.5e38", "1e39", "-1e39", "1e-50"})
        expectSameAsStandard<float>(text);
}

} // namespace
