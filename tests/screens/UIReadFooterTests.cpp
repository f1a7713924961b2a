#include "economy/ReadingPace.h"
#include "economy/ReadingRecorder.h"
#include "tests/screens/UIReadScene.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

using UIReadFooterTest = UIReadScene;

// The progress line names the chapter on screen, how far into it (the chapter
// list's figure: 0 at its beginning, 100 at its end), how far into the
// readable chapters by their length, and the minutes left at the reader's
// pace; a locked chapter is a preview.
TEST_F(UIReadFooterTest, TheProgressLineFollowsTheText) {
    const auto book = makeBook(1, {6000, 6000, 6000, 3000});
    openAndSettle(book);
    const Text& footer = *reader->progress_footer;
    const int64_t words = wordsBetween(*book->chapters[0]->text(), 0, INT64_MAX);
    const int32_t minutes = int32_t(std::ceil(double(words) / ReadingPace::kUntilMeasured));
    EXPECT_EQ(ReadingPace::wordsPerMinute(), ReadingPace::kUntilMeasured) << "nothing measured yet";
    EXPECT_EQ(footer.text(), "Chapter 1 \xC2\xB7 0% \xC2\xB7 0% of the book \xC2\xB7 " +
                                 std::to_string(minutes) + " min left");

    const struct {
        const char* where;
        float top;
        std::string text;
    } cases[] = {
        {"the end of chapter 1 at the bottom", float(startOf(book, 2)) - visibleHeight() - 1,
         "Chapter 1 \xC2\xB7 100% \xC2\xB7 33% of the book \xC2\xB7 end of chapter"},
        {"chapter 2 at the top", float(startOf(book, 2)), "Chapter 2 \xC2\xB7 0% \xC2\xB7 33% of the book"},
        {"chapter 4, locked", float(startOf(book, 4)),
         "Chapter 4 \xC2\xB7 preview \xC2\xB7 100% of the book"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        scrollTo(c.top);
        EXPECT_EQ(footer.text().substr(0, c.text.size()), c.text);
    }
    EXPECT_TRUE(footer.node()->activeInHierarchy());
}

} // namespace
