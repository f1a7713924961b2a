/*
 * Drives the hall's book detail panel the way a reader would: open the hall, tap a cover row, then
 * compare the panel's texts, chips, switch and buttons with the book behind that row. The fixture
 * supplies the two books, the log and the recorded analytics events that the tests share.
 * openHall() has to come first, since panel() and rowOf() dereference what the opened hall
 * provides. One group of tests covers the category chips, their reuse and their layout; another
 * covers the auto-unlock switch, separating a state that is merely shown from a choice the user
 * makes.
 */
#include "core/CategoryKit.h"
#include "economy/LocalSaveManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "screens/DetailHeader.h"
#include "tests/screens/UIHallScene.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using UIHallPanelTest = UIHallScene;

// The chips the panel shows, as "title" for the first style and "title*" for the second.
std::vector<std::string> chips(const CoverKit& panel) {
    std::vector<std::string> shown;
    const Node* group = panel.category_group.get();
    // Hidden children are skipped because a chip can stay in the group, inactive, after another
    // book's panel used it. Every child is expected to carry a CategoryKit.
    for (size_t i = 0; i < group->childCount(); ++i) {
        const auto* chip = group->child(i)->getComponent<CategoryKit>();
        if (!chip->node()->activeSelf())
            continue;
        // Exactly one background may be active; with both or neither, the "*" below would say
        // nothing about the style.
        EXPECT_NE(chip->background->activeSelf(), chip->background2->activeSelf());
        shown.push_back(chip->title->text() + (chip->background2->activeSelf() ? "*" : ""));
    }
    return shown;
}

TEST_F(UIHallPanelTest, TappingACoverRowShowsTheWholeBookInThePanel) {
    openHall();
    EXPECT_FALSE(hall->currentBook);
    tap(rowOf(longBook).pic->node());

    EXPECT_TRUE(log.contains(LogLevel::Info, "点击了书封面1,The Lantern Keeper"));
    EXPECT_TRUE(hall->book_detail_panel->activeSelf());
    EXPECT_EQ(hall->currentBook, longBook);
    EXPECT_EQ(panel().bookName->text(), longBook->name);
    EXPECT_EQ(panel().desc->text(), longDescription) << "not cut";
    EXPECT_EQ(panel().pic->picture(), rowOf(longBook).pic->picture());
    // Only the first category takes the first style; the later ones take the second.
    EXPECT_EQ(chips(panel()), (std::vector<std::string>{"Fantasy", "Mystery*", "Adventure*"}));
    EXPECT_FALSE(panel().book_category_sample->activeSelf());
    EXPECT_TRUE(panel().full_mask->activeSelf());
    EXPECT_TRUE(panel().desc->node()->activeSelf());
    // The sheet fits the whole description, laid out before it is drawn.
    EXPECT_GE(RectTransform::of(panel().desc->node())->size().y, panel().desc->preferredHeight());
    // Comparing a character count with a byte count works only because the description is plain
    // ASCII; one accented letter would make the byte size larger.
    EXPECT_EQ(panel().desc->visibleCharacterCount(),
              static_cast<int32_t>(std::string(longDescription).size()));
}

TEST_F(UIHallPanelTest, AnotherBooksPanelReplacesTheChips) {
    openHall();
    tap(rowOf(longBook).pic->node());
    tap(panel().node()->find("Sheet/Header/Close"));
    EXPECT_FALSE(hall->book_detail_panel->activeSelf()) << "the template's close control";

    tap(rowOf(shortBook).pic->node());
    EXPECT_EQ(hall->currentBook, shortBook);
    // The long book's three chips were on show just before, so an empty list proves they were put
    // away and not merely left unfilled.
    EXPECT_TRUE(chips(panel()).empty()) << "a book without categories shows none";

    tap(panel().full_mask.get());
    EXPECT_FALSE(hall->book_detail_panel->activeSelf()) << "tapping beside the sheet closes it";
    tap(rowOf(longBook).pic->node());
    EXPECT_EQ(chips(panel()), (std::vector<std::string>{"Fantasy", "Mystery*", "Adventure*"}));
}

// Opening the panel again and again within one frame keeps one set of chips:
// chips destroyed at each opening stayed children until the end of the frame,
// and every opening's layout walked all of them.
TEST_F(UIHallPanelTest, ABurstOfTapsOnACoverKeepsOneSetOfChips) {
    openHall();
    const Node* cover = rowOf(longBook).pic->node();
    // The screen point is worked out once, before the panel covers the row, and reused for all the
    // taps.
    const Vec2 pixel = Canvas::of(cover)->canvasToScreen(RectTransform::of(cover)->worldRect().center());
    // No step() inside the loop: all 50 taps have to land in the same frame, before any
    // end-of-frame clean-up can run.
    for (int i = 0; i < 50; ++i) {
        EventSystem::pointerDown(0, pixel.x, pixel.y);
        EventSystem::pointerUp(0, pixel.x, pixel.y);
    }
    step();

    EXPECT_EQ(chips(panel()), (std::vector<std::string>{"Fantasy", "Mystery*", "Adventure*"}));
    // chips() passes over hidden children, so the raw count is needed to show that no extra ones
    // piled up.
    EXPECT_EQ(panel().category_group->childCount(), 3u);
}

// Allows half a unit of rounding on each side: an inner edge at 9.6 still counts as inside an
// outer edge at 10.
bool inside(const Rect& inner, const Rect& outer) {
    return inner.xMin() >= outer.xMin() - 0.5f && inner.xMax() <= outer.xMax() + 0.5f &&
           inner.yMin() >= outer.yMin() - 0.5f && inner.yMax() <= outer.yMax() + 0.5f;
}

// The strict comparisons let rectangles touch: spans 0 to 10 and 10 to 20 do not overlap.
bool overlap(const Rect& a, const Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

Rect worldRectOf(const Node* node) {
    return RectTransform::of(node)->worldRect();
}

// Chips that do not fit beside one another wrap onto further lines: each
// stays inside the sheet, clear of the others, of the title's lines and of
// the play button, which the header moves down to make room.
TEST_F(UIHallPanelTest, LongCategoriesWrapInsideTheSheetClearOfTheTitleAndThePlayButton) {
    // Added before the hall opens, so that the hall has a row for it. Its four long names are
    // meant to need more than one line.
    const auto wide =
        addBook(3, "The Cartographer of Drowned Cities", "A tale.", 9,
                {"Historical Romance", "Psychological Thriller", "Coming of Age", "Science Fiction"},
                "cover/northline");
    openHall();
    // The order matters: the wide book's four chips come first, so the long book's three leave one
    // hidden chip for the loop below to skip.
    for (const auto& book : {wide, longBook}) {
        SCOPED_TRACE(book->name);
        tap(rowOf(book).pic->node());
        step();
        const CoverKit& sheet = panel();
        const Rect sheetRect = worldRectOf(sheet.node()->find("Sheet"));
        const Rect play = worldRectOf(sheet.btn_play.get());
        const Rect title = worldRectOf(sheet.bookName->node());
        // World y grows upwards, so the bottom of the text is the top of its box less the text's
        // height: a top of 500 and a height of 120 give 380. The box's own yMin could lie lower
        // than the last line.
        const float titleBottom = title.yMax() - sheet.bookName->preferredHeight();
        EXPECT_TRUE(inside(play, sheetRect));
        std::vector<Rect> placed;
        // Starts at the title's top, above where any chip may be, so the first chip always lowers
        // it.
        float lowest = title.yMax();
        const Node* group = sheet.category_group.get();
        for (size_t i = 0; i < group->childCount(); ++i) {
            if (!group->child(i)->activeSelf())
                continue; // a chip of the other book, hidden
            const Rect chip = worldRectOf(group->child(i));
            EXPECT_TRUE(inside(chip, sheetRect)) << i;
            EXPECT_LE(chip.yMax(), titleBottom) << i << ": below the title's lines";
            EXPECT_FALSE(overlap(chip, play)) << i;
            for (const Rect& other : placed)
                EXPECT_FALSE(overlap(chip, other)) << i;
            placed.push_back(chip);
            lowest = std::min(lowest, chip.yMin());
        }
        // A chip whose bottom is lower than the first chip's must be on a later line. Only the
        // wide book is held to this. front() needs at least one visible chip, which both books
        // supply through their categories.
        if (book == wide) {
            EXPECT_LT(lowest, placed.front().yMin()) << "the chips took more than one line";
        }
        EXPECT_NEAR(placed.front().yMax(), titleBottom - DetailHeader::chipsBelowTitle, 1)
            << "the first line sits under the title, whether it has one line or two";
        // Closes the panel so that the next book's cover can be tapped.
        tap(sheet.full_mask.get());
    }
}

TEST_F(UIHallPanelTest, ThePanelsPlayButtonHidesThePanelAndOpensTheReader) {
    openHall();
    tap(rowOf(shortBook).pic->node());
    tap(panel().btn_play.get());
    EXPECT_FALSE(hall->book_detail_panel->activeSelf());
    EXPECT_TRUE(readerOpenedWith(shortBook));
}

TEST_F(UIHallPanelTest, TheSwitchShowsTheSavedStateWithoutSavingOrReportingIt) {
    LocalSaveManager::saveBookIntValue(longBook->id, "autoUnlock", 1);
    // A stored 2 has to show as off, so a non-zero value alone does not mean on.
    LocalSaveManager::saveBookIntValue(shortBook->id, "autoUnlock", 2);
    openHall();
    // Opening the hall reports events of its own; they are dropped, and the save is captured only
    // afterwards, so that what follows is down to the panel alone.
    sdk.events.clear();
    const std::string saved = LocalSaveManager::serialise(LocalSaveManager::document());
    // On, off, on: the switch has to flip between openings, and a flip made by the panel itself
    // must not pass for the user's choice.
    const struct {
        std::shared_ptr<Book> book;
        bool on;
    } cases[] = {{longBook, true}, {shortBook, false}, {longBook, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.book->name);
        hall->book_detail_panel->setActive(false);
        tap(rowOf(c.book).pic->node());
        EXPECT_EQ(panel().check_auto_unlock->isOn(), c.on);
        EXPECT_EQ(c.book->autoUnlock, c.on);
    }
    EXPECT_TRUE(sdk.events.empty());
    EXPECT_EQ(LocalSaveManager::serialise(LocalSaveManager::document()), saved);
}

TEST_F(UIHallPanelTest, TheSwitchSavesAndReportsTheUsersChoice) {
    openHall();
    tap(rowOf(shortBook).pic->node());
    // The sheet rises into place before its switch is on screen.
    step(30);
    sdk.events.clear();
    Node* autoUnlock = panel().check_auto_unlock->node();

    tap(autoUnlock);
    EXPECT_TRUE(log.contains(LogLevel::Info, "勾选=True"));
    // The default of -1 tells a missing entry from a saved 0, which matters for the switch-off
    // check below.
    EXPECT_EQ(LocalSaveManager::getBookIntValue(shortBook->id, "autoUnlock", -1), 1);
    EXPECT_TRUE(shortBook->autoUnlock);
    tap(autoUnlock);
    EXPECT_TRUE(log.contains(LogLevel::Info, "勾选=False"));
    EXPECT_EQ(LocalSaveManager::getBookIntValue(shortBook->id, "autoUnlock", -1), 0);
    EXPECT_FALSE(shortBook->autoUnlock);

    // Stops the test here on a mismatch, because the next lines index both events.
    ASSERT_EQ(eventNames(), (std::vector<std::string>{"open_auto_unlock", "close_auto_unlock"}));
    EXPECT_EQ(sdk.events[0].parameters, (AttributionParameters{{"book_id", "2"}, {"ticket_before", "0"}}));
    EXPECT_EQ(sdk.events[1].parameters, (AttributionParameters{{"book_id", "2"}}));
}

TEST_F(UIHallPanelTest, TheSwitchWithNoBookShownSavesAndReportsNothing) {
    openHall();
    sdk.events.clear();
    const std::string saved = LocalSaveManager::serialise(LocalSaveManager::document());
    Toggle* toggle = panel().check_auto_unlock.get();
    toggle->setIsOn(true);
    // The log line proves that the switch's handler ran, so the unchanged save and the empty event
    // list are its decision and not the result of a change nobody heard.
    EXPECT_TRUE(log.contains(LogLevel::Info, "勾选=True"));
    EXPECT_EQ(LocalSaveManager::serialise(LocalSaveManager::document()), saved);
    EXPECT_TRUE(sdk.events.empty());
}

} // namespace
