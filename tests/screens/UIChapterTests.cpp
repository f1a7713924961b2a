#include "core/MyEvent.h"
#include "core/ThemeKit.h"
#include "economy/ChapterAccess.h"
#include "engine/core/EventBus.h"
#include "engine/res/Sprite.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/KeyInput.h"
#include "engine/ui/ScrollRect.h"
#include "tests/screens/Contrast.h"
#include "tests/screens/UIChapterScene.h"
#include "ui/widgets/Touch.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using UIChapterTest = UIChapterScene;

// One row per chapter that has a text, numbered by its place in the book;
// only the book's first chapter has the upper line.
TEST_F(UIChapterTest, EveryChapterWithATextHasARowNumberedByItsPlaceInTheBook) {
    struct Case {
        std::vector<size_t> lengths;
        std::vector<std::string> titles;
        std::vector<bool> upLines;
    };
    const Case cases[] = {
        {{900, 900, 0, 900, 900},
         {"Chapter 1", "Chapter 2", "Chapter 4", "Chapter 5"},
         {true, false, false, false}},
        {{0, 900, 900}, {"Chapter 2", "Chapter 3"}, {false, false}},
    };
    int32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(id);
        openAndSettle(makeBook(id++, c.lengths));
        openList();
        std::vector<std::string> titles;
        std::vector<bool> upLines;
        const Node* content = list->chapter_scroll_content.get();
        for (size_t i = 0; i < content->childCount(); ++i) {
            const auto* kit = content->child(i)->getComponent<ChapterKit>();
            titles.push_back(kit->title->text());
            upLines.push_back(shown(kit->up_line.get()));
            EXPECT_TRUE(shown(kit->down_line.get()));
        }
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(upLines, c.upLines);
        EXPECT_FALSE(list->select_chapter_sample->activeSelf());
        UIManager::CloseUI<UIChapter>();
        close();
    }
}

// Free chapters have no mark, paid ones the unlocked mark, locked ones the
// lock; the chapter on screen is highlighted with its percentage instead.
TEST_F(UIChapterTest, MarksShowWhatEachChapterCostsAndTheCurrentRowItsProgress) {
    const auto book = makeBook(1, {900, 900, 900, 900, 900});
    LocalSaveManager::saveBookIntArrValue(1, "unlock", 4);
    UserData::recharge = 10;
    openAndSettle(book);
    // Opened without sliding the bar away, so the reader's visible text stays as the list saw it.
    UIManager::OpenUI("UIChapter", Args{reader->session()});
    step();
    list = UIManager::GetWindow<UIChapter>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->money_text->text(), "10");
    struct Row {
        bool background, percent, mark, unlocked, locked;
    };
    const Row expected[] = {
        {true, true, false, false, false},   {false, false, false, false, false},
        {false, false, false, false, false}, {false, false, true, true, false},
        {false, false, true, false, true},
    };
    for (int32_t id = 1; id <= 5; ++id) {
        SCOPED_TRACE(id);
        const ChapterKit& row = listRow(book, id);
        const Row& want = expected[id - 1];
        EXPECT_EQ(shown(row.background.get()), want.background);
        EXPECT_EQ(shown(row.percentText.get()), want.percent);
        EXPECT_EQ(shown(row.btn_unlock), want.mark);
        EXPECT_EQ(shown(row.unlock_icon), want.unlocked);
        EXPECT_EQ(shown(row.lock_icon), want.locked);
    }
    EXPECT_EQ(listRow(book, 1).percentText->text(),
              std::to_string(list->calcReadPercent(*book->chapters[0])) + "%");
}

// Every chapter in the book's read list has the read mark, just after its
// title; the chapter on screen is read once it has been tracked.
TEST_F(UIChapterTest, ReadChaptersHaveTheReadMarkAfterTheirTitle) {
    const auto book = makeBook(1, {900, 900, 900, 900, 900});
    LocalSaveManager::saveBookIntArrValue(1, "read", 3);
    LocalSaveManager::saveBookIntArrValue(1, "read", 5);
    openAndSettle(book);
    openList();
    const bool read[] = {true, false, true, false, true};
    for (int32_t id = 1; id <= 5; ++id) {
        SCOPED_TRACE(id);
        const ChapterKit& row = listRow(book, id);
        ASSERT_TRUE(row.read_mark);
        EXPECT_EQ(shown(row.read_mark), read[id - 1]);
        if (!read[id - 1])
            continue;
        const Rect title = RectTransform::of(row.title->node())->worldRect();
        const Rect mark = RectTransform::of(row.read_mark.get())->worldRect();
        EXPECT_GT(mark.xMin(), title.xMin() + row.title->preferredWidth()) << "after the title's text";
        EXPECT_LT(mark.xMin(), title.xMin() + row.title->preferredWidth() + 60) << "close to it";
    }
}

// The window's and the rows' colours in each theme; every text keeps 4.5:1
// against what it is drawn on.
TEST_F(UIChapterTest, EachThemePaintsTheSheetAndTheRowsReadably) {
    struct Case {
        ThemeColor theme;
        const char* background;
        const char* title;
        const char* close;
        const char* currentRow;
        const char* currentTitle;
    };
    const Case cases[] = {
        {ThemeColor::WHITE, "#FFFFFF", "#000000", "cover_btn_back1", "#F2F2F2", "#C90763"},
        {ThemeColor::YELLOW, "#F9F1DC", "#000000", "cover_btn_back1", "#FFF8E7", "#C90763"},
        {ThemeColor::BLACK, "#15151D", "#CED0D1", "cover_btn_back3", "#1B1B23", "#F26AA8"},
    };
    const auto book = makeBook(1, {900, 900, 900, 900});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background);
        ThemeManager::themeColor = c.theme;
        openAndSettle(book);
        openList();
        const ThemeKit& kit = *list->node()->getComponent<ThemeKit>();
        const Color sheet = kit.choose_chapter_background->color();
        EXPECT_EQ(sheet.toHex(), c.background);
        EXPECT_EQ(kit.choose_chapter_title->color().toHex(), c.title);
        EXPECT_EQ(kit.choose_chapter_btn_close->sprite()->name(), c.close);
        const ChapterKit& current = listRow(book, 1);
        EXPECT_EQ(current.background->color().toHex(), c.currentRow);
        EXPECT_EQ(current.title->color().toHex(), c.currentTitle);
        EXPECT_GE(contrast(current.title->color(), current.background->color()), 4.5);
        EXPECT_GE(contrast(current.percentText->color(), current.background->color()), 4.5);
        for (int32_t id = 2; id <= 4; ++id)
            EXPECT_GE(contrast(listRow(book, id).title->color(), sheet), 4.5) << id;
        EXPECT_GE(contrast(kit.choose_chapter_title->color(), sheet), 4.5);
        const auto* pill = list->btn_money->getComponent<Image>();
        EXPECT_GE(contrast(list->money_text->color(), pill->color()), 4.5);
        UIManager::CloseUI<UIChapter>();
        close();
    }
    EXPECT_EQ(log.count(LogLevel::Error), 0) << logText();
}

// How far the visible text has come through a chapter: 0 with its beginning
// at the top, 100 with its end at the bottom. The offset and the text's height
// are both in the reader's UI units, which a 540 x 960 window draws at half a
// pixel each, and the text ends above the bar.
TEST_F(UIChapterTest, TheReadingPercentageRunsFromTheChaptersBeginningToItsEnd) {
    struct Case {
        const char* what;
        int32_t start; // below the visible text's top edge
        int32_t more;  // the chapter's height beyond the visible text's
        int32_t percent;
    };
    const Case cases[] = {
        {"its beginning at the top", 0, 1000, 0},
        {"starting further down", 300, 1000, 0},
        {"half way", -500, 1000, 50},
        {"a third of the way", -300, 900, 33},
        {"its end at the bottom", -1000, 1000, 100},
        {"ended above the bottom", -2420, 1000, 100},
        {"shorter than the text and all on screen", 0, -200, 100},
        {"shorter than the text, its end below", 400, -200, 0},
    };
    for (auto [width, height] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        SCOPED_TRACE(width);
        Screen::setSize(width, height);
        const auto book = makeBook(width, {9000, 9000});
        openAndSettle(book);
        scrollTo(1000.6f);
        openList();
        // The bars slid away as the list opened: the text runs from a margin at
        // the top of the screen down to the progress line.
        ASSERT_LE(visibleHeight(), 1920 - UIRead::immersiveTopMargin - UIRead::footerHeight);
        const int32_t top = int32_t(session().visibleText().top);
        const int32_t visible = int32_t(visibleHeight());
        Chapter& second = *book->chapters[1];
        for (const Case& c : cases) {
            session().setExtent(second, {top + c.start, visible + c.more});
            EXPECT_EQ(list->calcReadPercent(second), c.percent) << c.what;
        }
        session().setExtent(second, {top + visible + 1, 0});
        EXPECT_EQ(list->calcReadPercent(second), 0) << "an empty chapter below the text";
        session().setExtent(second, {top + visible, 0});
        EXPECT_EQ(list->calcReadPercent(second), 100) << "an empty chapter reached";
        UIManager::CloseUI<UIChapter>();
        close();
    }
}

TEST_F(UIChapterTest, ARowMovesTheReaderToItsChapterAndTheCurrentRowOnlyCloses) {
    const auto book = makeBook(1, {3000, 3000, 3000, 3000});
    openAndSettle(book);
    openList();
    tap(rowNode(book, 1));
    step();
    EXPECT_EQ(UIManager::GetWindow<UIChapter>(), nullptr);
    EXPECT_FLOAT_EQ(offset(), 0);
    EXPECT_EQ(lastEvent("choose_chapter"), nullptr);

    openList();
    tap(rowNode(book, 3));
    step();
    EXPECT_EQ(UIManager::GetWindow<UIChapter>(), nullptr);
    ASSERT_GT(startOf(book, 3), 0);
    EXPECT_FLOAT_EQ(offset(), float(startOf(book, 3)));
    const auto* chosen = lastEvent("choose_chapter");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->parameters, (AttributionParameters{{"book_id", "1"}, {"chapter_id", "3"}}));
    seconds(1);
    EXPECT_EQ(tracked(), 3);
    EXPECT_EQ(reader->chapter_title->text(), "Chapter 3");
}

// The reader measures its chapters on its first frame: a list opened at once
// jumps where it should, and the chapter on screen is the current row.
TEST_F(UIChapterTest, AListOpenedInTheReadersFirstSecondJumpsToTheRightPlace) {
    const auto book = makeBook(1, {3000, 3000, 3000, 3000});
    openReader(book);
    openList();
    EXPECT_TRUE(shown(listRow(book, 1).background.get())) << "the chapter on screen is the current row";
    tap(rowNode(book, 3));
    ASSERT_GT(startOf(book, 3), 0);
    EXPECT_FLOAT_EQ(offset(), float(startOf(book, 3)));
    seconds(1.5);
    EXPECT_FLOAT_EQ(offset(), float(startOf(book, 3)));
    EXPECT_EQ(tracked(), 3);
}

// A jump while the text still glides after a fling ends the glide: the
// reader stays at the chosen chapter.
TEST_F(UIChapterTest, AJumpStopsTheReadersGlide) {
    const auto book = makeBook(1, {3000, 3000, 9000, 3000});
    openAndSettle(book);
    EventSystem::pointerDown(0, 540, 1400);
    step();
    for (int i = 1; i <= 4; ++i) {
        EventSystem::pointerMove(0, 540, 1400 - 150.0f * float(i));
        step();
    }
    EventSystem::pointerUp(0, 540, 800);
    step();
    ASSERT_NE(reader->scroll_view->velocity().y, 0) << "the text glides";
    UIManager::OpenUI("UIChapter", Args{reader->session()});
    step();
    list = UIManager::GetWindow<UIChapter>();
    ASSERT_TRUE(list);
    tap(rowNode(book, 3));
    const float start = float(startOf(book, 3));
    seconds(2);
    EXPECT_FLOAT_EQ(offset(), start);
    EXPECT_EQ(tracked(), 3);
}

// Before the reader tracks a chapter no row is current: none is highlighted,
// and every row jumps.
TEST_F(UIChapterTest, WithNoTrackedChapterEveryRowJumps) {
    const auto book = makeBook(1, {3000, 3000});
    openAndSettle(book);
    scrollTo(2000);
    // A session of the book that has not been restored tracks nothing.
    const auto untracked = std::make_shared<ReadingSession>(book, *reader);
    for (const auto& chapter : session().rowChapters())
        untracked->setExtent(*chapter, session().extent(*chapter));
    UIManager::OpenUI("UIChapter", Args{std::weak_ptr<ReadingSession>(untracked)});
    step();
    list = UIManager::GetWindow<UIChapter>();
    for (int32_t id = 1; id <= 2; ++id) {
        EXPECT_FALSE(shown(listRow(book, id).background.get()));
        EXPECT_FALSE(shown(listRow(book, id).percentText.get()));
    }
    tap(rowNode(book, 1));
    EXPECT_EQ(UIManager::GetWindow<UIChapter>(), nullptr);
    EXPECT_TRUE(lastEvent("choose_chapter"));
}

TEST_F(UIChapterTest, ALockMarkAsksForThePreviousChaptersOrOpensTheDialog) {
    const auto book = makeBook(1, {900, 900, 900, 900, 900, 900});
    openAndSettle(book);
    openList();
    for (const int32_t id : {5, 6}) {
        SCOPED_TRACE(id);
        tapMark(book, id);
        EXPECT_EQ(alertText(), "Please unlock the previous chapters first");
        EXPECT_TRUE(shown(alert()->btn_ok)) << "the one-button form";
        EXPECT_EQ(dialog(), nullptr);
        settle();
        tap(alert()->btn_ok.get());
        EXPECT_EQ(alert(), nullptr);
    }
    tapMark(book, 4);
    ASSERT_TRUE(dialog());
    EXPECT_EQ(dialog()->chapter, book->chapters[3]);
    EXPECT_EQ(dialog()->fly_to_icon.get(), list->fly_to_icon.get());
    EXPECT_EQ(dialog()->money_text.get(), list->money_text.get());
    EXPECT_TRUE(UIManager::GetWindow<UIChapter>()) << "the list stays under the dialog";
}

// After an unlock the row shows the unlocked mark, which asks for nothing
// more: a tap on it is a tap on the row.
TEST_F(UIChapterTest, AnUnlockFromTheListTurnsTheLockIntoTheUnlockedMark) {
    const auto book = makeBook(1, {3000, 3000, 3000, 900, 900});
    UserData::recharge = 10;
    openAndSettle(book);
    openList();
    tapMark(book, 4);
    settle();
    tap(dialog()->btn_unlock.get());
    step();
    EXPECT_EQ(dialog(), nullptr);
    ASSERT_TRUE(UIManager::GetWindow<UIChapter>());
    EXPECT_EQ(list->money_text->text(), "6");
    const ChapterKit& mark = listRow(book, 4);
    EXPECT_TRUE(shown(mark.btn_unlock));
    EXPECT_TRUE(shown(mark.unlock_icon));
    EXPECT_FALSE(shown(mark.lock_icon));
    EXPECT_FALSE(shown(mark.percentText.get()));
    EXPECT_EQ(row(book, 4).content->text(), *book->chapters[3]->text()) << "the reader shows it whole";
    EXPECT_EQ(unlockedIds(1), std::vector<int32_t>{4});

    tapMark(book, 4);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(UIManager::GetWindow<UIChapter>(), nullptr) << "the tap went to the row";
    EXPECT_FLOAT_EQ(offset(), float(startOf(book, 4)));
    EXPECT_EQ(UserData::getTicket(), 6);
}

// The current row unlocked shows its percentage, now "0%", and no mark.
TEST_F(UIChapterTest, AnUnlockOfTheCurrentRowShowsItsPercentage) {
    const auto book = makeBook(1, {900, 900, 900, 900, 900});
    UserData::recharge = 4;
    openAndSettle(book);
    // The last position where chapter 5 has not come up from below yet.
    scrollTo(float(startOf(book, 5)) - visibleHeight() - 1);
    ASSERT_EQ(tracked(), 4);
    openList();
    const ChapterKit& current = listRow(book, 4);
    EXPECT_TRUE(shown(current.background.get()));
    EXPECT_FALSE(shown(current.percentText.get()));
    EXPECT_TRUE(shown(current.lock_icon));
    tapMark(book, 4);
    settle();
    tap(dialog()->btn_unlock.get());
    EXPECT_TRUE(shown(current.percentText.get()));
    EXPECT_EQ(current.percentText->text(), "0%");
    EXPECT_FALSE(shown(current.btn_unlock));
    EXPECT_EQ(UserData::getTicket(), 0);
}

TEST_F(UIChapterTest, TheBalanceFollowsChangesAndOpensTheShop) {
    const auto book = makeBook(1, {900, 900});
    UserData::recharge = 3;
    openAndSettle(book);
    openList();
    EXPECT_EQ(list->money_text->text(), "3");
    UserData::addRecharge(5);
    EXPECT_EQ(list->money_text->text(), "8");

    log.clear();
    tap(list->btn_money.get());
    EXPECT_TRUE(UIManager::GetWindow<UIChapter>());
    EXPECT_TRUE(shopAsked());

    UIManager::CloseUI<UIChapter>();
    step();
    ASSERT_FALSE(list);
    UserData::addRecharge(1);
    EventBus::instance().send(MyEvent::UNLOCK_CHAPTER, Args{book->chapters[1]});
    EXPECT_EQ(log.count(LogLevel::Exception), 0);
}

// Opening scrolls the list so that the chapter on screen shows; every
// control is a finger wide.
TEST_F(UIChapterTest, TheCurrentRowIsInViewAndEveryControlIsAFingerWide) {
    std::vector<size_t> lengths(14, 900);
    const auto book = makeBook(1, lengths);
    openAndSettle(book);
    scrollTo(float(startOf(book, 13)) - visibleHeight() - 1);
    ASSERT_EQ(tracked(), 12);
    openList();
    const Rect view = RectTransform::of(list->chapter_scroll_content->parent())->worldRect();
    const Rect current = RectTransform::of(rowNode(book, 12))->worldRect();
    EXPECT_GE(current.yMin(), view.yMin());
    EXPECT_LE(current.yMax(), view.yMax());

    std::vector<Tool::Touch*> touches;
    list->node()->getComponentsInChildren(touches);
    EXPECT_GE(touches.size(), 14u + 11u + 3u) << "rows, lock marks, close, balance and the backdrop";
    for (const Tool::Touch* touch : touches) {
        const Rect rect = RectTransform::of(touch->node())->rect();
        EXPECT_GE(rect.width, 132) << touch->node()->path();
        EXPECT_GE(rect.height, 132) << touch->node()->path();
    }
}

// Escape and Back close the topmost of the dialog and the list, one a key,
// and leave the reader open.
TEST_F(UIChapterTest, EscapeOrBackClosesTheDialogThenTheListOverTheReader) {
    for (const Key key : {Key::Escape, Key::Back}) {
        SCOPED_TRACE(key == Key::Escape ? "Escape" : "Back");
        const auto book = makeBook(1, {900, 900, 900, 900, 900});
        openAndSettle(book);
        openList();
        tapMark(book, 4);
        ASSERT_TRUE(dialog());
        settle();
        KeyInput::press({key});
        step();
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_TRUE(UIManager::GetWindow<UIChapter>());
        KeyInput::press({key});
        step();
        EXPECT_EQ(UIManager::GetWindow<UIChapter>(), nullptr);
        EXPECT_TRUE(UIManager::GetWindow<UIRead>());
        UIManager::CloseUI<UIRead>();
        step();
    }
}

} // namespace
