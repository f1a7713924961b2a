/*
 * Runs the reader's read-aloud feature frame by frame in game time and checks what the voice, the
 * view, the highlight band and the ticket balance do. A test opens a book at a chosen chapter and
 * taps the listen button, then steps the scene until the player reaches a sentence, a word or a
 * state. The player's state, message and current word are then compared with the reading session
 * and the reader's controls. The speech engine has to be current before listening starts, and a
 * reader still open is closed before that engine is taken away.
 */
#include "engine/core/LogCapture.h"
#include "engine/ui/KeyInput.h"
#include "platform/host/SynthesizedSpeech.h"
#include "screens/ReaderListen.h"
#include "screens/UIChapter.h"
#include "tests/screens/UIReadScene.h"
#include "ui/framework/UIManager.h"

#include <gtest/gtest.h>

namespace {

// The reader reading aloud with the desktop's synthesizer, its audio spent by
// the scene's game time.
class UIReadListen : public UIReadScene {
protected:
    // The synthesizer is a member, so it exists before this runs. A failed assertion here makes
    // the test framework skip the test's body, but TearDown still runs, which is why that checks
    // for a reader first.
    void SetUp() override {
        UIReadScene::SetUp();
        ASSERT_TRUE(m_speech);
        SpeechEngine::setCurrent(m_speech.get());
    }
    // The reader goes first and gets a step to finish closing while the engine is still current.
    // The current engine is then cleared before the fixture's destruction frees the object it
    // points to.
    void TearDown() override {
        if (reader)
            UIManager::CloseUI<UIRead>();
        step();
        SpeechEngine::setCurrent(nullptr);
        UIReadScene::TearDown();
    }

    // Dereferences the reader and its component unchecked, so this and the helpers built on it are
    // for use while the reader is open.
    ReaderListen& listen() const { return *reader->node()->getComponent<ReaderListen>(); }
    ListenPlayer& player() const { return *listen().player(); }
    // Gives 0 while no sentence is spoken; the ids in these books start at 1, so 0 matches none of
    // their chapters.
    int32_t spokenChapter() const { return player().sentence() ? player().sentence()->chapterId : 0; }
    // Steps until `done` says so, or a game-time limit passes; false then.
    bool runUntil(const std::function<bool()>& done, double limit = 600.0) {
        // The condition is tested before each step, so one that already holds costs no time. The
        // test after the loop catches a condition met by the very last step.
        for (double t = 0; t < limit; t += frame) {
            if (done())
                return true;
            step();
        }
        return done();
    }
    // Opens a book of long chapters with the given tickets at the beginning of
    // a chapter, then sets its switch and starts listening; each book of a
    // test has an id of its own, as unlocks are saved.
    std::shared_ptr<Book> openAt(int32_t chapter, int64_t tickets, bool autoUnlock, size_t chapters = 5) {
        // Both halves of the balance are set, so it starts at `tickets` even when an earlier book
        // in the same test has spent some.
        UserData::recharge = tickets;
        UserData::consumeTicket = 0;
        const auto book = makeBook(++m_books, std::vector<size_t>(chapters, 2500));
        openAndSettle(book);
        session().moveTo(ReadingPlace{chapter, 0});
        book->autoUnlock = autoUnlock;
        step();
        tap(listen().btn_listen.get());
        return book;
    }

    int32_t m_books = 0;
    // Built from the scene's engine, whose steps drive it, and owned here; the speech engine
    // registry is handed a plain pointer.
    std::unique_ptr<SynthesizedSpeech> m_speech =
        SynthesizedSpeech::create(engine, SynthesizedSpeech::Output::Silent);
};

TEST_F(UIReadListen, TheVoiceGoesOnIntoTheNextChapterAndTheViewAndPlaceFollowIt) {
    const auto book = openAt(1, 0, false);
    ASSERT_EQ(player().state(), ListenPlayer::State::Playing);
    EXPECT_TRUE(listen().panelShown());
    // The sentence being spoken lies on a band behind its chapter's text (drawn
    // just before it), sentence after sentence.
    const auto highlightBehind = [&](int32_t chapter) {
        // A text at index 0 has no sibling before it. Without that check the cast of -1 to size_t
        // would ask for a huge child index.
        const ChapterKit& kit = row(book, chapter);
        const int at = kit.content->node()->siblingIndex();
        const Node* band = at > 0 ? kit.node()->child(static_cast<size_t>(at - 1)) : nullptr;
        return band && band->name() == "listen_highlight" && band->activeInHierarchy();
    };
    int sentences = 0;
    // Waiting for three sentences makes the band move on at least once before it is looked for.
    player().onSentence.add([&](const ListenPlayer::Spoken&) { ++sentences; });
    ASSERT_TRUE(runUntil([&] { return sentences >= 3; }));
    EXPECT_TRUE(highlightBehind(1));

    // A word past character 400 shows that the view follows the voice down inside chapter 2, not
    // just to its first line.
    ASSERT_TRUE(
        runUntil([&] { return spokenChapter() == 2 && player().word() && player().word()->start > 400; }));
    seconds(1.0);
    EXPECT_TRUE(highlightBehind(2));
    EXPECT_EQ(tracked(), 2);
    EXPECT_EQ(session().place().chapterId, 2);
    // The top of the spoken word's line is in the same coordinates as the visible text, so the two
    // bounds below prove that the line is on screen.
    const float line = *session().topOf(ReadingPlace{2, player().word()->start});
    EXPECT_GE(line, session().visibleText().top);
    EXPECT_LE(line, session().visibleText().bottom());
    EXPECT_EQ(player().state(), ListenPlayer::State::Playing);
    EXPECT_TRUE(listen().following());
}

// A relayout (here a new font size) lays the band out again at once, on the
// line where the sentence now begins.
TEST_F(UIReadListen, TheBandFollowsItsSentenceThroughARelayout) {
    const auto book = openAt(1, 0, false);
    // A sentence this far in lies some lines down, where a larger font changes the top of its
    // line.
    ASSERT_TRUE(runUntil([&] { return player().sentence() && player().sentence()->start > 300; }));
    const auto bandOnSentenceLine = [&] {
        const Text& content = *row(book, 1).content;
        const Node* highlight =
            row(book, 1).node()->child(static_cast<size_t>(content.node()->siblingIndex() - 1));
        const RectTransform* band = RectTransform::of(highlight->child(0));
        const TextLayout& layout = content.layout();
        const int32_t start = player().sentence()->start;
        for (const TextLine& line : layout.lines())
            if (line.start <= start && start < line.end)
                return std::abs(band->anchoredPosition().y - line.top) < 0.5f;
        return false;
    };
    EXPECT_TRUE(bandOnSentenceLine());
    // The same sentence before and after the step means that the band moved because of the new
    // layout, not because the voice went on.
    const auto sentence = player().sentence();
    ThemeManager::setCurrentFontSizeLevel(FontSizeLevel::LARGE);
    step();
    ASSERT_EQ(player().sentence(), sentence);
    EXPECT_TRUE(bandOnSentenceLine());
}

TEST_F(UIReadListen, AtALockedChapterAutoUnlockReadsItOrTheVoiceStopsAtItsBeginning) {
    {
        SCOPED_TRACE("auto-unlock on, 10 tickets");
        const auto book = openAt(3, 10, true);
        // A word past character 300 lies beyond a locked preview, which holds 200 characters and
        // an ellipsis at most, so the whole text is being read.
        ASSERT_TRUE(runUntil(
            [&] { return spokenChapter() == 4 && player().word() && player().word()->start > 300; }));
        // Chapters cost 4 tickets here: 10 - 4 = 6.
        EXPECT_EQ(UserData::getTicket(), 6);
        EXPECT_TRUE(book->chapters[3]->havePay);
        UIManager::CloseUI<UIRead>();
        step();
    }
    {
        SCOPED_TRACE("auto-unlock off");
        LogCapture log;
        const auto book = openAt(3, 10, false);
        // Keeps the chapter of the last word heard, to tell whether the voice entered chapter 4
        // before it stopped.
        int32_t lastHeard = 0;
        player().onWord.add([&](const ListenPlayer::Spoken& word) { lastHeard = word.chapterId; });
        ASSERT_TRUE(runUntil([&] { return player().state() == ListenPlayer::State::Stopped; }));
        EXPECT_EQ(player().message(), "Chapter 4 is locked: unlock it, or turn auto-unlock on, to listen on");
        // The place moves to the start of chapter 4 although the voice stops before it, so the
        // unlock button checked below is in view.
        EXPECT_EQ(session().place(), (ReadingPlace{4, 0}));
        EXPECT_EQ(UserData::getTicket(), 10);
        EXPECT_TRUE(row(book, 4).btn_unlock->activeInHierarchy());
        EXPECT_TRUE(listen().listen_message->node()->activeInHierarchy());
        EXPECT_EQ(listen().listen_message->text(), player().message());
        // Nothing of the locked preview was read.
        EXPECT_EQ(lastHeard, 3);
    }
}

TEST_F(UIReadListen, TooFewTicketsOrAnEarlierLockStopTheVoiceWithTheReason) {
    openAt(3, 3, true);
    // Three tickets are one short of the price of 4, so auto-unlock cannot pay for chapter 4.
    ASSERT_TRUE(runUntil([&] { return player().state() == ListenPlayer::State::Stopped; }));
    EXPECT_EQ(player().message(), "Not enough tickets to unlock Chapter 4: listening stopped");
    UIManager::CloseUI<UIRead>();
    step();

    // Started in a locked chapter whose predecessor is locked too.
    openAt(6, 10, true, 12);
    // Ten tickets would pay for chapter 6, but chapters 4 and 5 before it are locked. Auto-unlock
    // does not skip over them, so the balance stays at 10.
    ASSERT_TRUE(runUntil([&] { return player().state() == ListenPlayer::State::Stopped; }));
    EXPECT_EQ(player().message(),
              "Chapter 6 is locked, and so is a chapter before it: unlock them to listen on");
    EXPECT_EQ(UserData::getTicket(), 10);
}

TEST_F(UIReadListen, WindowsOverTheReaderAndEscapePauseButTheHostsPauseDoesNot) {
    openAt(1, 0, false);
    engine.setApplicationPaused(true);
    seconds(2.0);
    EXPECT_EQ(player().state(), ListenPlayer::State::Playing);
    engine.setApplicationPaused(false);

    tap(reader->btn_choose_chapter.get());
    step(2);
    EXPECT_EQ(player().state(), ListenPlayer::State::Paused);
    // A copy of the current word; finding it unchanged after three seconds shows that the pause
    // holds the speech itself, not just the state.
    const auto heard = player().word();
    seconds(3.0);
    EXPECT_EQ(player().word(), heard);
    UIManager::CloseUI<UIChapter>();
    step();

    // The window is gone by now, and the Listen key is what sets the voice going again.
    KeyInput::press({Key::Listen});
    step();
    EXPECT_EQ(player().state(), ListenPlayer::State::Playing);
    KeyInput::press({Key::Escape});
    step();
    EXPECT_EQ(player().state(), ListenPlayer::State::Paused);
    EXPECT_TRUE(reader); // the first Escape only pauses
}

TEST_F(UIReadListen, ADragStopsTheFollowingNotTheVoiceAndTheControlBringsTheViewBack) {
    openAt(1, 0, false);
    ASSERT_TRUE(runUntil([&] { return player().word().has_value(); }));
    // Tells the scroll view that the user is moving it; the scroll that follows takes the place of
    // the drag itself.
    reader->scroll_view->onUserMove();
    scrollTo(offset() + 3000);
    // The offset must stay exactly here for five seconds of speech, since any following would
    // change it.
    const float away = offset();
    seconds(5.0);
    EXPECT_FALSE(listen().following());
    EXPECT_EQ(player().state(), ListenPlayer::State::Playing);
    EXPECT_FLOAT_EQ(offset(), away);
    ASSERT_TRUE(listen().btn_listen_follow->activeInHierarchy());

    tap(listen().btn_listen_follow.get());
    seconds(1.0);
    EXPECT_TRUE(listen().following());
    const float line = *session().topOf(ReadingPlace{player().word()->chapterId, player().word()->start});
    EXPECT_GE(line, session().visibleText().top);
    EXPECT_LE(line, session().visibleText().bottom());
}

TEST_F(UIReadListen, SpeedStepsAndTheSleepTimerAtTheChaptersEnd) {
    openAt(1, 0, false);
    std::vector<float> rates;
    // One tap for each rate goes once round the list: up from 1x to 3x, then from 0.5x back to 1x.
    for (size_t i = 0; i < std::size(ListenPlayer::rates); ++i) {
        tap(listen().btn_listen_speed.get());
        rates.push_back(player().rate());
    }
    EXPECT_EQ(rates, (std::vector<float>{1.25f, 1.5f, 2.0f, 2.5f, 3.0f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(listen().listen_speed_text->text(), "1x");
    EXPECT_EQ(player().state(), ListenPlayer::State::Playing);

    tap(listen().btn_listen_sleep.get());
    EXPECT_EQ(player().sleepTimer(), ListenPlayer::SleepTimer::EndOfChapter);
    // Chapter 2 is free and has a text, so the stop comes from the timer and not from a lock.
    ASSERT_TRUE(runUntil([&] { return player().state() == ListenPlayer::State::Stopped; }));
    EXPECT_EQ(player().message(), "Stopped at the end of Chapter 1 by the sleep timer");
}

TEST_F(UIReadListen, ATimedSleepPausesTheVoiceAfterItsMinutesOfListening) {
    // Twelve chapters give enough text for fifteen minutes. The nine locked ones cost 9 × 4 = 36
    // of the 100 tickets, so no lock ends the listening early.
    openAt(1, 100, true, 12);
    tap(listen().btn_listen_sleep.get());
    tap(listen().btn_listen_sleep.get());
    ASSERT_EQ(player().sleepTimer(), ListenPlayer::SleepTimer::Minutes15);
    EXPECT_EQ(listen().listen_sleep_text->text(), "Sleep 15 min");
    // Paused time does not count.
    tap(listen().btn_listen_play.get());
    // If this minute counted, the timer would end after about 840 seconds of listening, far
    // outside the tolerance of one second below.
    seconds(60.0);
    tap(listen().btn_listen_play.get());
    double listened = 0;
    // The limit is raised because the 900 seconds awaited are more than the default of 600. Each
    // check adds a frame, and the tolerance covers the extra one.
    ASSERT_TRUE(runUntil(
        [&] {
            listened += frame;
            return player().state() != ListenPlayer::State::Playing;
        },
        1200.0));
    EXPECT_NEAR(listened, 15 * 60.0, 1.0);
    EXPECT_EQ(player().state(), ListenPlayer::State::Paused);
    EXPECT_EQ(player().message(), "Paused by the sleep timer");
    EXPECT_EQ(player().sleepTimer(), ListenPlayer::SleepTimer::Off);
}

TEST_F(UIReadListen, AChapterWithoutItsTextIsPassedOverWithAWarning) {
    LogCapture log;
    // A length of 0 makes a chapter without a text. All three chapters are free, so no lock plays
    // a part.
    const auto book = makeBook(1, {300, 0, 300});
    openAndSettle(book);
    tap(listen().btn_listen.get());
    ASSERT_TRUE(runUntil([&] { return spokenChapter() == 3; }));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "Chapter 2 has no text; listening goes on with Chapter 3"));
}

// At the end of a run the host's speech engine goes before the windows.
TEST_F(UIReadListen, TheReaderMayOutliveTheSpeechEngine) {
    openAt(1, 0, false);
    seconds(1.0);
    // The engine is unregistered before it is freed, so closing the reader finds no engine instead
    // of a dangling pointer.
    SpeechEngine::setCurrent(nullptr);
    m_speech.reset();
    UIManager::CloseUI<UIRead>();
    step();
    EXPECT_FALSE(reader);
}

} // namespace
