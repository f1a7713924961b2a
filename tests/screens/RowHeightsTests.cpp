/*
 * Checks how RowHeights estimates rows that are not laid out yet, replaces estimates with
 * measures, and finds the rows that meet a range. Both tests start from column() and work out
 * their expected positions from its numbers.
 */
#include "screens/RowHeights.h"

#include <gtest/gtest.h>

namespace {

// Four rows from 8 down, 120 apart: a text, no row, a preview, a text.
RowHeights column() {
    RowHeights rows;
    // The last argument is the fallback height of a character: 1000 characters give 500 until a
    // text is measured.
    rows.reset(4, 8, 120, 0.5f);
    rows.setRow(0, RowHeights::Kind::Text, 1000);
    rows.setRow(2, RowHeights::Kind::Preview, 200);
    rows.setRow(3, RowHeights::Kind::Text, 3000);
    return rows;
}

TEST(RowHeights, EstimatesFromTheMeasuresOfTheirKindAndStacksWithGaps) {
    RowHeights rows = column();
    EXPECT_FLOAT_EQ(rows.height(0), 500) << "the fallback before any measure";
    EXPECT_FLOAT_EQ(rows.height(1), 0) << "no row takes no room, nor a gap";
    EXPECT_FLOAT_EQ(rows.start(2), 8 + 500 + 120);

    rows.measured(0, 2000);
    EXPECT_FLOAT_EQ(rows.height(3), 6000) << "two units a character, as the text measured";
    EXPECT_FLOAT_EQ(rows.height(2), 400) << "a preview is estimated from texts until one is measured";
    // The preview's own measure must not alter the rate for texts, which stays at 2 and gives 1500
    // * 2 = 3000 once this row becomes a text.
    rows.measured(2, 700);
    EXPECT_FLOAT_EQ(rows.height(2), 700);
    EXPECT_FLOAT_EQ(rows.start(3), 8 + 2000 + 120 + 700 + 120);
    EXPECT_FLOAT_EQ(rows.end(3), rows.start(3) + 6000) << "no gap after the last row";

    // Unlocked: the preview becomes a text, estimated again until laid out.
    rows.setRow(2, RowHeights::Kind::Text, 1500);
    EXPECT_FALSE(rows.isMeasured(2));
    EXPECT_FLOAT_EQ(rows.height(2), 3000);
    rows.forgetMeasures(1);
    EXPECT_FLOAT_EQ(rows.height(0), 1000) << "a new font size: every row estimated again";
}

TEST(RowHeights, RowsMeetingARangeSkipRowsThatTakeNoRoom) {
    const RowHeights rows = column();
    // Starts: 8, 628 (row 1 has none), 628, 848; the end at 2348.
    struct Case {
        float from, to;
        size_t first, last;
    };
    // The last index is one past the rows met, so equal indices mean none. Row 0 ends at 508, yet
    // 627 still finds it: the gap below a row counts as that row's.
    const Case cases[] = {
        {0, 10, 0, 1},    {627, 627, 0, 1},   {628, 628, 2, 3},
        {700, 900, 2, 4}, {3000, 4000, 4, 4}, {-50, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        const auto [first, last] = rows.rowsMeeting(c.from, c.to);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        EXPECT_FLOAT_EQ(rows.span(0, 4), 2340);
    }
}

} // namespace
