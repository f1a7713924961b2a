/*
 * Checks how the reader turns a book's chapters into rows: which chapters get one, how much text
 * it shows, what its unlock button opens and which rows are laid out at a given moment. Short
 * books are laid out from top to bottom, so that the complete order of rows can be compared. The
 * long book is moved through by jumps, small scrolls and a key press, with the row at the top
 * measured before and after each scroll. Books have ids of their own, because unlocks are saved by
 * book and must be stored before the reader opens.
 */
#include "core/ChapterKit.h"
#include "core/GameData.h"
#include "engine/device/Screen.h"
#include "engine/text/Utf16.h"
#include "engine/ui/KeyInput.h"
#include "screens/ChapterPreview.h"
#include "screens/UIUnlock.h"
#include "tests/screens/UIReadScene.h"
#include "ui/framework/UIAlert.h"
#include "ui/widgets/Touch.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class UIReadRowsTest : public UIReadScene {
protected:
    // The content's children as "title" for chapter rows, "|" for separators,
    // "end" for the end row and "..." for rows not laid out.
    std::vector<std::string> rowSequence() const {
        std::vector<std::string> rows;
        const Node* list = reader->scroll_content.get();
        for (size_t i = 0; i < list->childCount(); ++i) {
            const Node* child = list->child(i);
            // Inactive children show nothing, so they are left out of the sequence.
            if (!child->activeSelf())
                continue;
            // Separators and the end row are told by name first; what remains without a ChapterKit
            // counts as a chapter row not laid out yet.
            if (child->name() == "chapter_split_sample")
                rows.push_back("|");
            else if (child->name() == "chapter_end_sample")
                rows.push_back("end");
            else if (!child->getComponent<ChapterKit>())
                rows.push_back("...");
            else
                rows.push_back(child->getComponent<ChapterKit>()->title->text());
        }
        return rows;
    }
};

TEST_F(UIReadRowsTest, EveryChapterWithATextGetsARowAndASeparatorOrTheEndRow) {
    struct Case {
        std::vector<size_t> lengths;
        std::vector<std::string> rows;
    };
    // A missing chapter in the middle takes its separator with it. A missing last chapter leaves
    // the separator after chapter 2 and no end row, and an empty book has no rows at all.
    const Case cases[] = {
        {{900, 900, 900, 900, 900},
         {"Chapter 1", "|", "Chapter 2", "|", "Chapter 3", "|", "Chapter 4", "|", "Chapter 5", "end"}},
        {{900, 900, 0, 900}, {"Chapter 1", "|", "Chapter 2", "|", "Chapter 4", "end"}},
        {{900, 900, 0}, {"Chapter 1", "|", "Chapter 2", "|"}},
        {{}, {}},
    };
    int32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(id);
        const auto book = makeBook(id++, c.lengths);
        openReader(book);
        // Asks for the full height of the content, so no row is left as "..." in the comparison.
        reader->layOut(0, content()->rect().height);
        EXPECT_EQ(rowSequence(), c.rows);
        EXPECT_EQ(book->chapters.size(), c.lengths.size()) << "numbering keeps the missing chapter";
        close();
    }
    EXPECT_EQ(log.count(LogLevel::Exception), 0);
}

TEST_F(UIReadRowsTest, AChapterFileOverTheLimitIsRefusedWithOneLineAndShownAsMissing) {
    // One byte over the limit, the smallest size that is refused.
    const auto book = makeBook(1, {900, Chapter::sizeLimit + 1, 900});
    log.clear();
    openReader(book);
    reader->layOut(0, content()->rect().height);
    EXPECT_EQ(rowSequence(), (std::vector<std::string>{"Chapter 1", "|", "Chapter 3", "end"}));
    EXPECT_FALSE(book->chapters[1]->hasText());
    // Counted after the opening, the layout and the hasText() call above, so a second attempt that
    // logged again would show here.
    EXPECT_EQ(log.count(LogLevel::Error), 1) << logText();
    EXPECT_TRUE(log.contains(LogLevel::Error, "larger than 1048576 bytes")) << logText();
}

TEST_F(UIReadRowsTest, FreeAndPaidChaptersShowTheirWholeTextAndLockedOnesAPreview) {
    const auto book = makeBook(3, {900, 900, 900, 900, 900, 120});
    // Chapters 1 to 3 are free and chapter 4 is paid for by this entry, which leaves 5 and 6
    // locked. It is saved before the opening, so the first layout already shows chapter 4 whole.
    LocalSaveManager::saveBookIntArrValue(3, "unlock", 4);
    openReader(book);
    for (int32_t id = 1; id <= 6; ++id) {
        SCOPED_TRACE(id);
        const ChapterKit& kit = row(book, id);
        const std::string& whole = *book->chapters[size_t(id - 1)]->text();
        const bool locked = id >= 5;
        EXPECT_EQ(kit.content->text(), locked ? ChapterPreview::of(whole) : whole);
        EXPECT_EQ(kit.unlock_group->activeSelf(), locked);
        EXPECT_EQ(kit.content->fontSize(), 52);
    }
    EXPECT_LE(utf16Length(row(book, 5).content->text()), 201) << "200 characters and an ellipsis at most";
    // Half of 120 characters is 60, and the ellipsis adds one UTF-16 unit: 61. The limit of 200
    // characters does not come into play for so short a chapter.
    EXPECT_LE(utf16Length(row(book, 6).content->text()), 61)
        << "a short chapter shows half of itself at most";
}

TEST_F(UIReadRowsTest, AnUnlockButtonAsksForThePreviousChaptersOrOpensTheUnlockDialog) {
    const auto book = makeBook(4, {900, 900, 900, 900, 900});
    openAndSettle(book);
    PointerEvent click;
    // Ends a touch directly on the button's handler, so the row does not have to be scrolled into
    // view first. Chapter 4 is locked before chapter 5, hence the alert instead of the dialog.
    Tool::GetTouch(row(book, 5).btn_unlock.get(), true)->end(click);
    step();
    const UIAlert* alert = UIManager::GetWindow<UIAlert>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->content->text(), "Please unlock the previous chapters first");
    UIManager::CloseUI<UIAlert>();

    // The chapters before this one are free, so the same kind of touch leads to the unlock dialog.
    Tool::GetTouch(row(book, 4).btn_unlock.get(), true)->end(click);
    const UIUnlock* dialog = UIManager::GetWindow<UIUnlock>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->chapter, book->chapters[3]);
    // Compared as pointers: the dialog has to use the reader's own icon and balance text, not
    // copies of them.
    EXPECT_EQ(dialog->fly_to_icon.get(), reader->fly_to_icon.get());
    EXPECT_EQ(dialog->money_text.get(), reader->money_text.get());
}

// A locked chapter without a text has no row, so it can never be unlocked,
// and every chapter after it stays behind it.
TEST_F(UIReadRowsTest, ALockedChapterWithoutTextHoldsBackTheChaptersAfterIt) {
    // Chapter 4 is the first one past the free chapters, and its length of 0 leaves it without a
    // text.
    const auto book = makeBook(5, {900, 900, 900, 0, 900});
    openAndSettle(book);
    EXPECT_FALSE(reader->rowOf(*book->chapters[3]));
    EXPECT_TRUE(session().haveLockBefore(*book->chapters[4]));
}

// A long book lays out only the rows near the text. Moving up into rows never
// laid out, whose heights were estimates, leaves the text on screen where it
// is; a jump lands on its line, and End on the real end of the book.
TEST_F(UIReadRowsTest, ALongBookLaysOutOnlyTheRowsNearTheTextAndTheTextOnScreenNeverJumps) {
    Screen::setSize(1080, 1920);
    const std::vector<size_t> lengths(60, 3000);
    const auto book = makeBook(6, lengths);
    // With chapters 4 to 60 paid, each row holds its full 3000 characters; locked previews would
    // be far shorter.
    for (int32_t id = 4; id <= 60; ++id)
        LocalSaveManager::saveBookIntArrValue(6, "unlock", id);
    openAndSettle(book);
    const auto laidOut = [&] {
        int rows = 0;
        for (const auto& chapter : book->chapters)
            rows += reader->rowOf(*chapter) != nullptr;
        return rows;
    };
    // The lower bound matters too: a reader that laid out nothing would pass the upper one.
    EXPECT_GT(laidOut(), 0);
    EXPECT_LT(laidOut(), 10);

    session().moveTo(ReadingPlace{40, 0});
    step();
    ASSERT_TRUE(reader->rowOf(*book->chapters[39]));
    EXPECT_EQ(session().place(), (ReadingPlace{40, 0}));
    EXPECT_EQ(tracked(), 40);
    // The start is read after the layout around chapter 40, when estimated heights near it have
    // been replaced by real ones, and has to agree with the offset within one unit.
    EXPECT_NEAR(offset(), session().extent(*book->chapters[39]).start, 1);

    // Upwards a third of a screen a frame, through chapters laid out on the way.
    for (int move = 0; move < 40; ++move) {
        SCOPED_TRACE(move);
        const ReadingPlace top = session().place();
        const Chapter& chapter = *book->chapters[size_t(top.chapterId - 1)];
        // The row's start measured from the top of the view, zero or less since the place lies
        // inside it. With a start of 50000 and an offset of 50100 it is -100. If rows above turn
        // out 300 taller, the start becomes 50300 and the offset has to be 49800, giving 500,
        // which is -100 + 600.
        const float onScreen = float(session().extent(chapter).start) - offset();
        scrollTo(offset() - 600);
        // The row has to stay laid out after the scroll, as its text is still on screen or just
        // below.
        ASSERT_TRUE(reader->rowOf(chapter));
        EXPECT_NEAR(float(session().extent(chapter).start) - offset(), onScreen + 600, 1)
            << "the row that was at the top moved by the scroll alone";
    }
    EXPECT_LT(laidOut(), 20) << "rows far behind are let go";

    KeyInput::press({Key::End, false});
    step();
    seconds(0.5);
    EXPECT_EQ(tracked(), 60);
    // The furthest offset is the content's height less the visible height. It is read after the
    // wait, so it reflects the heights once the last rows are laid out.
    EXPECT_NEAR(offset(), content()->rect().height - visibleHeight(), 1);
    EXPECT_EQ(log.count(LogLevel::Exception), 0);
}

} // namespace
