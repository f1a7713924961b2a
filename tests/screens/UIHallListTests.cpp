/*
 * Checks the hall's book list by opening the hall, finding a book's row with rowOf and reading
 * back its texts, pictures, arrows and sizes. Books and saved chapters are put in place before
 * openHall where the first display depends on them; a chapter saved later shows only after the
 * UPDATE_COVER event. The ellipsis routine is also run alone on a probe text, where the box can be
 * made to fit everything, something or nothing. Lengths there are in UTF-16 units, while the
 * strings themselves are cut by bytes.
 */
#include "core/MyEvent.h"
#include "economy/LocalSaveManager.h"
#include "engine/core/EventBus.h"
#include "engine/render/SdlRenderer.h"
#include "engine/text/Utf16.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiNode.h"
#include "screens/HallCoverRow.h"
#include "tests/screens/UIHallScene.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using UIHallListTest = UIHallScene;

Vec2 sizeOf(const Node* node) {
    return RectTransform::of(node)->size();
}

TEST_F(UIHallListTest, RowsShowTheCatalogueInOrderWithTheirCovers) {
    openHall();
    Node* content = hall->book_scroll_content.get();
    // Only the two catalogue books may be children, so an extra row or a template left in the
    // content would show up in the count.
    ASSERT_EQ(content->childCount(), 2u);
    EXPECT_EQ(content->child(0), rowOf(longBook).node());
    EXPECT_EQ(content->child(1), rowOf(shortBook).node());
    for (const auto& book : {longBook, shortBook}) {
        CoverKit& row = rowOf(book);
        EXPECT_TRUE(row.node()->activeInHierarchy());
        EXPECT_EQ(row.bookName->text(), book->name);
        EXPECT_EQ(row.pic->picture(), book->coverName);
        ASSERT_TRUE(row.pic->sprite()) << "its placeholder until it is drawn";
    }
    EXPECT_FALSE(hall->cover_sample->activeSelf());
    // The log covers the whole opening, so an error raised while any row was being filled fails
    // the test.
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST_F(UIHallListTest, ABookWithoutItsCoverPictureShowsThePlaceholderCoverInItsRowAndPanel) {
    const auto uncovered = addBook(3, "Uncovered", shortDescription, 12, {"Drama"}, "cover/nosuch");
    openHall();
    // Covers are read when they are first drawn.
    auto renderer = SdlRenderer::createHeadless(1080, 1920);
    // The renderer is used through value() below, so a failed creation has to end the test here.
    ASSERT_TRUE(renderer.ok());
    // Until this pass a row shows the placeholder whether or not its picture exists; drawing is
    // what tells the two cases apart.
    renderer.value()->render(engine);
    CoverKit& row = rowOf(uncovered);
    ASSERT_TRUE(row.pic->sprite());
    EXPECT_EQ(row.pic->sprite()->name(), "placeholder");
    // A row with a real picture has moved on from the placeholder, which shows that the drawing
    // did load covers.
    EXPECT_EQ(rowOf(shortBook).pic->sprite()->name(), "orchard");
    EXPECT_NE(logText().find("cover/nosuch"), std::string::npos) << "the missing picture is still reported";

    tap(row.pic->node());
    ASSERT_TRUE(panel().pic->sprite());
    EXPECT_EQ(panel().pic->sprite()->name(), "placeholder");
}

TEST_F(UIHallListTest, ARowsPlayButtonOpensTheReaderWithoutThePanel) {
    openHall();
    tap(rowOf(longBook).btn_play.get());
    EXPECT_TRUE(readerOpenedWith(longBook));
    // The button lies in a row whose cover opens the panel when tapped, so the tap must not reach
    // that handler as well.
    EXPECT_FALSE(hall->book_detail_panel->activeSelf());
}

TEST_F(UIHallListTest, TheProgressLabelShowsTheLastChapterReadOrChapterOne) {
    // A saved chapter below 1 has to read as chapter 1, just like the long book, which has nothing
    // saved by this test.
    LocalSaveManager::saveBookIntValue(shortBook->id, "readChapter", -3);
    openHall();
    EXPECT_EQ(rowOf(longBook).chapter->text(), "Chapter 1 of 40");
    EXPECT_EQ(rowOf(shortBook).chapter->text(), "Chapter 1 of 5");

    // The reader saves the chapter it showed last and announces its closing.
    LocalSaveManager::saveBookIntValue(longBook->id, "readChapter", 5);
    // Saving alone leaves the label as it was; the event below is what makes the rows read the
    // saved value again.
    EXPECT_EQ(rowOf(longBook).chapter->text(), "Chapter 1 of 40");
    EventBus::instance().send(MyEvent::UPDATE_COVER, Args{});
    EXPECT_EQ(rowOf(longBook).chapter->text(), "Chapter 5 of 40");
    EXPECT_EQ(rowOf(shortBook).chapter->text(), "Chapter 1 of 5");
}

TEST_F(UIHallListTest, OnlyADescriptionThatNeedsMoreRoomIsCutAndGetsTheExpandArrow) {
    openHall();
    const CoverKit& fits = rowOf(shortBook);
    EXPECT_EQ(fits.desc->text(), shortDescription);
    EXPECT_FALSE(fits.expand_arrow->activeSelf());
    EXPECT_FALSE(fits.shrink_arrow->activeSelf());

    const CoverKit& cut = rowOf(longBook);
    const std::string& shown = cut.desc->text();
    ASSERT_TRUE(shown.ends_with("…"));
    // The ellipsis takes several bytes in UTF-8, so its byte size is what comes off the end before
    // the rest is compared with the start of the full description.
    EXPECT_TRUE(
        std::string(longDescription).starts_with(shown.substr(0, shown.size() - std::string("…").size())));
    EXPECT_EQ(cut.desc->visibleCharacterCount(), utf16Length(shown)) << "the ellipsis is in the box";
    EXPECT_TRUE(cut.expand_arrow->activeSelf());
    EXPECT_FALSE(cut.shrink_arrow->activeSelf());
}

// A text of the description's settings in a box of its own.
struct EllipsisCase {
    const char* name;
    float width;
    float height;
    std::string value;
};

// gtest finds this by argument type and prints the short name instead of dumping the struct in
// failure messages.
void PrintTo(const EllipsisCase& c, std::ostream* os) {
    *os << c.name;
}

class SetTextWithEllipsisTest : public UIHallScene, public testing::WithParamInterface<EllipsisCase> {};

// Cut texts keep one character fewer than fit, unless the ellipsis would
// then fall outside the box; they keep as much as lets it show, and never
// half a character.
TEST_P(SetTextWithEllipsisTest, KeepsWhatFitsBeforeTheEllipsis) {
    const EllipsisCase& c = GetParam();
    openHall();
    Node* node = UiNode::create("probe", hall->node());
    // The box gets its size before any text is measured, because the number of characters that fit
    // depends on it.
    RectTransform::of(node)->setSizeDelta({c.width, c.height});
    auto* text = node->addComponent<Text>();
    text->setFontSize(29);
    text->setText(c.value);
    // Measured on the whole value first, since SetTextWithEllipsis replaces the text when it cuts.
    const int32_t fitting = text->visibleCharacterCount();
    const int32_t length = utf16Length(c.value);

    const bool cut = hall->SetTextWithEllipsis(text, c.value);

    // The return value tells whether anything was cut: true exactly when the box holds fewer units
    // than the value has.
    EXPECT_EQ(cut, fitting < length);
    if (!cut) {
        EXPECT_EQ(text->text(), c.value);
        return;
    }
    const std::string& shown = text->text();
    // This case has to leave early, because the limit of fitting - 1 below would be -1 and even an
    // empty prefix would break it.
    if (fitting == 0) {
        EXPECT_EQ(shown, "…") << "nothing to keep in a box too small for any character";
        return;
    }
    ASSERT_TRUE(shown.ends_with("…"));
    const std::string kept = shown.substr(0, shown.size() - std::string("…").size());
    const int32_t keptUnits = utf16Length(kept);
    EXPECT_EQ(kept, utf16Prefix(c.value, keptUnits)) << "a prefix, cut at a character boundary";
    // The ellipsis needs a place of its own: if 20 units fit, at most 19 are kept.
    EXPECT_LE(keptUnits, fitting - 1);
    EXPECT_EQ(text->visibleCharacterCount(), utf16Length(shown)) << "the ellipsis shows";
    // Keeping less than the limit is allowed only when more would not fit. With 20 fitting and 17
    // kept, the text is tried again with up to 19 units and the ellipsis, and some of it has to
    // fall outside. The step is two units because a character beyond the basic plane takes two,
    // and a step of one could land inside it. With fitting - 1 units kept there is nothing to try,
    // since the limit itself stopped the text.
    if (keptUnits > 0 && keptUnits < fitting - 1) {
        text->setText(std::string(utf16Prefix(c.value, snapToCharBoundary(c.value, keptUnits + 2))) + "…");
        EXPECT_LT(text->visibleCharacterCount(), utf16Length(text->text()))
            << "nothing more would have fitted";
    }
}

// The 844 by 107 box has the height of a collapsed description in the list. The 10 unit box is
// lower than the font size of 29, which leads to the case where nothing fits. In the row of
// characters beyond the basic plane each one takes two units, so a prefix with an odd number of
// units would split one.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetTextWithEllipsisTest,
    testing::Values(EllipsisCase{"fits", 844, 107, "A short tale."},
                    EllipsisCase{"three_lines_of_prose", 844, 107, UIHallScene::longDescription},
                    EllipsisCase{"one_long_word", 300, 40, std::string(60, 'w')},
                    EllipsisCase{"characters_beyond_the_basic_plane", 300, 40,
                                 "\xF0\x9F\x93\x96\xF0\x9F\x93\x96\xF0\x9F\x93\x96\xF0\x9F\x93\x96"
                                 "\xF0\x9F\x93\x96\xF0\x9F\x93\x96\xF0\x9F\x93\x96\xF0\x9F\x93\x96"
                                 "\xF0\x9F\x93\x96\xF0\x9F\x93\x96\xF0\x9F\x93\x96\xF0\x9F\x93\x96"},
                    EllipsisCase{"a_box_lower_than_a_line", 844, 10, "Too low for any line."}),
    [](const testing::TestParamInfo<EllipsisCase>& info) { return std::string(info.param.name); });

TEST_F(UIHallListTest, ExpandingAndCollapsingAlwaysComesBackToTheCollapsedSizes) {
    openHall();
    CoverKit& row = rowOf(longBook);
    RectTransform* desc = RectTransform::of(row.desc->node());
    RectTransform* chapter = RectTransform::of(row.chapter->node());
    // Measured once, before the first tap, so all three rounds are compared with the same starting
    // size and a small error that adds up over the rounds is caught.
    const float collapsedRow = sizeOf(row.node()).y;
    const Vec2 chapterAtRest = chapter->localPosition();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Emptied before each tap, so that a message from an earlier round cannot pass for this
        // one.
        log.clear();
        tap(row.expand_arrow.get());
        EXPECT_TRUE(log.contains(LogLevel::Info, "展开"));
        EXPECT_FALSE(row.expand_arrow->activeSelf());
        EXPECT_TRUE(row.shrink_arrow->activeSelf());
        // The description grows from 107 to 457 units, 350 more, while the chapter label's height
        // drops to 0 without its position changing.
        EXPECT_EQ(desc->size().y, 457);
        EXPECT_EQ(chapter->size().y, 0);
        EXPECT_EQ(row.desc->text(), longDescription) << "the whole description fits once expanded";
        EXPECT_EQ(sizeOf(row.node()).y, collapsedRow + HallCoverRow::defaultExpandAmount) << "the row grows";
        EXPECT_EQ(chapter->localPosition(), chapterAtRest)
            << "the label keeps its place below the title while the row grows downwards";

        log.clear();
        tap(row.shrink_arrow.get());
        EXPECT_TRUE(log.contains(LogLevel::Info, "收起"));
        EXPECT_TRUE(row.expand_arrow->activeSelf());
        EXPECT_FALSE(row.shrink_arrow->activeSelf());
        EXPECT_EQ(desc->size().y, 107);
        EXPECT_EQ(chapter->localPosition(), chapterAtRest);
        // The collapsed text has to be cut afresh, because expanding put the full description
        // back.
        EXPECT_TRUE(row.desc->text().ends_with("…"));
        EXPECT_EQ(sizeOf(row.node()).y, collapsedRow);
    }
    EXPECT_FALSE(hall->book_detail_panel->activeSelf()) << "the arrows do not open the detail panel";
}

} // namespace
