/*
 * Drives the reader's auto-scroll frame by frame and checks its pace, its pauses, what it does at
 * a locked chapter and how it ends. The tests share one order of calls: open() sets the ticket
 * balance and opens the current book, start() taps the button and asserts that a glide is running,
 * and step() or glideUntil() then moves time on. Results are read from the glide's state and pause
 * reason, and from the session's place and visible text. Tests that open the reader in a loop end
 * each round with closeReader().
 */
#include "economy/LocalSaveManager.h"
#include "economy/ReadingRecorder.h"
#include "engine/ui/KeyInput.h"
#include "engine/ui/ScrollRect.h"
#include "screens/ReaderAutoScroll.h"
#include "screens/UIChapter.h"
#include "tests/screens/UIReadScene.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// The reader's auto-scroll at 1080 x 1920 over six chapters, the fourth the
// first one that is paid for.
class ReaderAutoScrollTest : public UIReadScene {
protected:
    void SetUp() override {
        UIReadScene::SetUp();
        book = makeBook(1, {3000, 3000, 3000, 3000, 3000, 3000});
    }
    void press(Key key) {
        KeyInput::press({key, false});
        step();
    }
    // Opens whatever book the fixture holds at the moment, so a test that wants another one
    // assigns it first. The balance and the auto-unlock flag are set before the reader opens, and
    // consumeTicket goes back to 0 so that a purchase in one round does not lower the balance of
    // the next.
    void open(int64_t tickets = 0, bool autoUnlock = false) {
        UserData::recharge = tickets;
        UserData::consumeTicket = 0;
        book->autoUnlock = autoUnlock;
        openAndSettle(book);
        autoScroll = reader->node()->getComponent<ReaderAutoScroll>();
        ASSERT_TRUE(autoScroll);
    }
    void start() {
        tap(autoScroll->btn_autoscroll.get());
        ASSERT_TRUE(autoScroll->glide());
        ASSERT_EQ(glide().state(), AutoScroll::State::Gliding);
    }
    // The title bar, and its close button, are away while the text glides.
    void closeReader() {
        UIManager::CloseUI<UIRead>();
        step(2);
    }
    // Dereferences the component's glide, so call it only after start(), which asserts that there
    // is one.
    AutoScroll& glide() const { return *autoScroll->glide(); }
    int32_t placeChapter() const { return session().place().chapterId; }
    // Frames until the glide stops or the time runs out; the seconds it took.
    double glideUntil(const std::function<bool()>& done, double limit = 900) {
        double elapsed = 0;
        // The condition is tested before the first step, so one that already holds returns 0
        // without moving the text. A pause ends the loop just as done() does, so callers check the
        // state or the pause to tell them apart.
        while (!done() && glide().state() == AutoScroll::State::Gliding && elapsed < limit) {
            step();
            elapsed += frame;
        }
        return elapsed;
    }

    std::shared_ptr<Book> book;
    // Looked up again by each open(), since it belongs to the reader opened there.
    Ref<ReaderAutoScroll> autoScroll;
};

TEST_F(ReaderAutoScrollTest, AChapterTakesTheTimeItsWordsTakeAtThePace) {
    for (const int32_t pace : {250, 400}) {
        SCOPED_TRACE(pace);
        open();
        scrollTo(0); // the book opens where the last glide left it
        start();
        glide().setPace(pace);
        const double seconds = glideUntil([&] { return placeChapter() >= 2; });
        const double words = double(wordsBetween(*book->chapters[0]->text(), 0, INT64_MAX));
        // Words divided by the pace give minutes: 500 words would take 120 seconds at 250 and 75
        // at 400, with a tenth either way allowed.
        EXPECT_NEAR(seconds, words / pace * 60, words / pace * 60 * 0.1);
        closeReader();
    }
    // The last pace is kept for the next time.
    EXPECT_EQ(LocalSaveManager::getIntSettingData(AutoScroll::paceKey, 0), 400);
}

TEST_F(ReaderAutoScrollTest, ThePaceStaysWithinItsBoundsInSteps) {
    open();
    start();
    // Both presses begin so close to a bound that a full step would cross it, so the bound itself
    // has to come out.
    glide().setPace(590);
    press(Key::Faster);
    EXPECT_EQ(glide().pace(), AutoScroll::maxPace);
    glide().setPace(AutoScroll::minPace);
    press(Key::Slower);
    EXPECT_EQ(glide().pace(), AutoScroll::minPace);
    glide().setPace(262);
    EXPECT_EQ(glide().pace(), 250) << "to the nearest step";
    EXPECT_EQ(glide().paceText(), "250 wpm");
}

TEST_F(ReaderAutoScrollTest, PausesForTheReaderAndWhatCoversTheText) {
    struct Event {
        const char* name;
        std::function<void()> make;
        AutoScroll::Pause pause;
        // Goes on by itself once the cause is gone.
        std::function<void()> undo;
    };
    // The lambdas capture the fixture and look up the reader when they run, so each event acts on
    // the reader its own round has opened, though the table is built before any is open.
    const Event events[] = {
        {"a tap on the text", [this] { tap(reader->scroll_view->node()); }, AutoScroll::Pause::Tap, nullptr},
        {"a drag or the wheel", [this] { reader->scroll_view->onUserMove(); }, AutoScroll::Pause::UserMove,
         nullptr},
        {"the chapter list",
         [this] {
             UIManager::OpenUI("UIChapter", Args{reader->session()});
             step(2);
         },
         AutoScroll::Pause::Covered,
         [this] {
             UIManager::CloseUI<UIChapter>();
             step(2);
         }},
        {"the font panel",
         [this] {
             reader->font_size_panel->setActive(true);
             step();
         },
         AutoScroll::Pause::Covered,
         [this] {
             reader->font_size_panel->setActive(false);
             step();
         }},
    };
    for (const Event& event : events) {
        SCOPED_TRACE(event.name);
        open();
        start();
        step(10);
        event.make();
        EXPECT_EQ(glide().state(), AutoScroll::State::Paused);
        EXPECT_EQ(glide().pause(), event.pause);
        // Taken after the event, so that only movement during the pause itself would show.
        const float top = session().visibleText().top;
        step(30);
        EXPECT_EQ(session().visibleText().top, top) << "a pause moves nothing";
        // An event without an undo stays paused until the text is tapped; the others must resume
        // from the undo alone, with no tap.
        if (event.undo) {
            event.undo();
            EXPECT_EQ(glide().state(), AutoScroll::State::Gliding);
        } else {
            tap(reader->scroll_view->node());
            EXPECT_EQ(glide().state(), AutoScroll::State::Gliding) << "a tap goes on";
        }
        step(5);
        EXPECT_GT(session().visibleText().top, top);
        closeReader();
    }
}

TEST_F(ReaderAutoScrollTest, StopsAtALockedChapterItCannotBuyAndBuysOneItCan) {
    struct Case {
        int64_t tickets;
        bool autoUnlock;
        bool bought;
    };
    int32_t bookId = 10;
    // Chapter 4 costs 4 tickets: 10 with auto-unlock leave 6, 3 are too few, and 10 without
    // auto-unlock stay 10.
    for (const Case c : {Case{10, true, true}, Case{3, true, false}, Case{10, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.tickets << " tickets, auto-unlock " << c.autoUnlock);
        // A new id each round, 11 to 13, keeps an unlock saved for one book away from the next.
        book = makeBook(++bookId, {3000, 3000, 3000, 3000, 3000, 3000});
        open(c.tickets, c.autoUnlock);
        // Puts the start of chapter 4 400 units below the visible text, so the glide itself has to
        // bring the locked chapter into view.
        scrollTo(float(startOf(book, 4)) - visibleHeight() - 400);
        start();
        glide().setPace(AutoScroll::maxPace);
        const auto fourth = book->chapters[3];
        // Into chapter 4's text, or as far as the glide goes.
        glideUntil(
            [&] { return placeChapter() >= 5 || (placeChapter() == 4 && session().place().character > 0); });
        if (c.bought) {
            EXPECT_TRUE(fourth->havePay);
            EXPECT_EQ(UserData::getTicket(), c.tickets - 4);
            EXPECT_EQ(glide().state(), AutoScroll::State::Gliding) << "on through what was bought";
            EXPECT_EQ(placeChapter(), 4);
        } else {
            // The first wait may end inside the preview with the glide still running; this one
            // lets it run on to its stop, and returns at once if it has already paused.
            glideUntil([&] { return placeChapter() >= 5; });
            EXPECT_FALSE(fourth->havePay);
            EXPECT_EQ(UserData::getTicket(), c.tickets);
            EXPECT_EQ(glide().pause(), AutoScroll::Pause::LockedChapter);
            const ChapterExtent row = session().extent(*fourth);
            // Within a frame's glide.
            EXPECT_NEAR(session().visibleText().bottom(), float(row.start + row.height), 8)
                << "the preview and its unlock button in view";
            EXPECT_LE(placeChapter(), 4) << "never past it";
            // A second's worth of further frames must neither restart the glide nor change its
            // reason.
            step(60);
            EXPECT_EQ(glide().pause(), AutoScroll::Pause::LockedChapter);
        }
        closeReader();
    }
}

TEST_F(ReaderAutoScrollTest, PausesAtTheEndOfTheBookAndEscapeEndsIt) {
    book = makeBook(2, {3000, 3000}); // both free
    open();
    scrollTo(float(startOf(book, 2)));
    start();
    glide().setPace(AutoScroll::maxPace);
    // The condition is never true, so only a pause or the time limit ends this wait.
    glideUntil([] { return false; });
    EXPECT_EQ(glide().pause(), AutoScroll::Pause::EndOfBook);
    press(Key::Escape);
    EXPECT_EQ(glide().state(), AutoScroll::State::Off);
    EXPECT_TRUE(UIManager::GetWindow<UIRead>()) << "Escape ends the glide before it closes the reader";
}

} // namespace
