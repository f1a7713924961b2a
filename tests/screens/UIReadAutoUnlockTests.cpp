#include "engine/ui/EventSystem.h"
#include "engine/ui/KeyInput.h"
#include "screens/UIChapter.h"
#include "tests/screens/UIReadScene.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Every way of moving through the book, from the end of chapter 3 with
// chapter 4's beginning just below the visible text, auto-unlock on.
class UIReadAutoUnlockTest : public UIReadScene {
protected:
    static constexpr std::initializer_list<size_t> kLengths = {3000, 3000, 3000, 3000, 3000, 3000};

    void SetUp() override {
        UIReadScene::SetUp();
        Screen::setSize(1080, 1920);
    }

    // Opens the book at the end of chapter 3; the start of chapter 4 there.
    float openAtTheEndOfChapterThree(const std::shared_ptr<Book>& book, int64_t tickets,
                                     bool autoUnlock = true) {
        UserData::recharge = tickets;
        UserData::consumeTicket = 0;
        book->autoUnlock = autoUnlock;
        openAndSettle(book);
        const float fourth = float(startOf(book, 4));
        scrollTo(fourth - visibleHeight() - 10);
        EXPECT_EQ(tracked(), 3);
        return fourth;
    }
    void press(Key key) {
        KeyInput::press({key, false});
        step();
    }
    // A finger through these points of the screen, one a frame (pixels at
    // 1080 x 1920 are canvas units, y down): upwards pulls the text on
    // towards the end of the book. Held still before the release, or not.
    void drag(std::initializer_list<float> ys, bool holdAtTheEnd) {
        const float first = *ys.begin();
        EventSystem::pointerDown(0, 540, first);
        step();
        float last = first;
        for (const float y : ys) {
            EventSystem::pointerMove(0, 540, y);
            step();
            last = y;
        }
        if (holdAtTheEnd)
            step(3);
        EventSystem::pointerUp(0, 540, last);
        step();
    }
    void jumpTo(int32_t id) {
        UIManager::OpenUI("UIChapter", Args{reader->session()});
        step();
        UIChapter* list = UIManager::GetWindow<UIChapter>();
        ASSERT_TRUE(list);
        tap(list->rowOf(*reader->session().lock()->book()->chapters[size_t(id - 1)])->node());
        step();
    }
    int64_t balance() const { return UserData::getTicket(); }
};

// Page Down goes less than a screen: chapter 4's beginning comes into view
// and stays there. Every other move would carry it above the top, and stops
// with it at the top of the text, so the reader sees what was bought.
TEST_F(UIReadAutoUnlockTest, EveryWayOfMovingUnlocksTheChapterWhoseBeginningEntersTheText) {
    struct Move {
        const char* name;
        std::function<void()> make;
        // The move would carry chapter 4's beginning above the top of the text.
        bool carriesPast;
    };
    const Move moves[] = {
        {"Page Down", [this] { press(Key::PageDown); }, false},
        {"a drag",
         [this] {
             drag({1640, 1630, 60}, true);
         },
         true},
        {"a fling",
         [this] {
             drag({1660, 1610, 1260, 910, 560}, false);
         },
         true},
        {"the wheel", [] { EventSystem::wheel(540, 1000, -20); }, true},
        {"End", [this] { press(Key::End); }, true},
        {"a jump from the list", [this] { jumpTo(6); }, true},
    };
    int32_t id = 1;
    for (const Move& move : moves) {
        SCOPED_TRACE(move.name);
        const auto book = makeBook(id++, kLengths);
        const float fourth = openAtTheEndOfChapterThree(book, 10);
        const float before = offset();
        move.make();
        seconds(2);
        EXPECT_TRUE(book->chapters[3]->havePay);
        EXPECT_EQ(balance(), 6);
        EXPECT_EQ(reader->money_text->text(), "6");
        EXPECT_EQ(tracked(), 4);
        EXPECT_EQ(reader->chapter_title->text(), "Chapter 4");
        EXPECT_EQ(row(book, 4).content->text(), *book->chapters[3]->text());
        if (move.carriesPast)
            EXPECT_FLOAT_EQ(offset(), fourth) << "stopped with the bought beginning at the top";
        else
            EXPECT_GT(offset(), before);
        EXPECT_FALSE(book->chapters[4]->havePay) << "one chapter per move";
        EXPECT_EQ(lastEvent("unlock_chapter")->parameters.at(2).second, "10") << "the balance before";
        UIManager::CloseUI<UIRead>();
        step();
    }
}

// A chapter whose beginning never came into the visible text is not charged,
// and with the switch off or too few tickets a move goes where it was asked.
TEST_F(UIReadAutoUnlockTest, MovesGoWhereAskedWhenNothingMayBeUnlocked) {
    struct Case {
        const char* name;
        int64_t tickets;
        bool autoUnlock;
        Key key;
        bool refusingStore = false;
    };
    const Case cases[] = {{"Home, back over nothing locked", 10, true, Key::Home},
                          {"End with 3 tickets", 3, true, Key::End},
                          {"Page Down with 3 tickets", 3, true, Key::PageDown},
                          {"End with the switch off", 10, false, Key::End},
                          {"End while the store refuses writes", 10, true, Key::End, true}};
    int32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto book = makeBook(id++, kLengths);
        openAtTheEndOfChapterThree(book, c.tickets, c.autoUnlock);
        state.refuseWrites(c.refusingStore);
        if (c.refusingStore) {
            EXPECT_FALSE(LocalSaveManager::saveThemeColor(0)) << "a write has failed";
        }
        log.clear();
        const float before = offset();
        const float end = content()->rect().height - visibleHeight();
        press(c.key);
        seconds(1);
        const float expected = c.key == Key::Home  ? 0
                               : c.key == Key::End ? end
                                                   : before + visibleHeight() - 78;
        EXPECT_NEAR(offset(), expected, 1);
        EXPECT_EQ(balance(), c.tickets);
        EXPECT_FALSE(book->chapters[3]->havePay);
        if (c.key == Key::PageDown) {
            EXPECT_EQ(tracked(), 5) << "chapter 4's short preview and chapter 5's beginning in view";
        }
        EXPECT_FALSE(log.contains(LogLevel::Info, "自动解锁了章节")) << "not even tried";
        state.refuseWrites(false);
        UIManager::CloseUI<UIRead>();
        step();
    }
}

// Reopening is a move too: a locked beginning in the restored view is
// unlocked; one above it, inside a preview read before, is not.
TEST_F(UIReadAutoUnlockTest, ARestoreUnlocksALockedBeginningInTheRestoredView) {
    const auto measured = makeBook(1, kLengths);
    openAndSettle(measured);
    const float fourth = float(startOf(measured, 4));
    const float shown = visibleHeight();
    UIManager::CloseUI<UIRead>();
    step();
    struct Case {
        float pos;
        bool unlocked;
    };
    const Case cases[] = {{fourth - shown + 200, true}, {fourth + 20, false}};
    int32_t id = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        UserData::consumeTicket = 0;
        UserData::recharge = 10;
        const auto book = makeBook(id, kLengths);
        book->autoUnlock = true;
        LocalSaveManager::saveBookIntValue(id++, "readPos", int32_t(c.pos));
        openReader(book);
        EXPECT_EQ(book->chapters[3]->havePay, c.unlocked);
        EXPECT_EQ(balance(), c.unlocked ? 6 : 10);
        EXPECT_FLOAT_EQ(offset(), float(int32_t(c.pos)));
        UIManager::CloseUI<UIRead>();
        step();
    }
}

} // namespace
