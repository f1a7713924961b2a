/*
 * Exercises the countdown to the next midnight and the daily ticket grant it sets off. Each test
 * pins the device clock, starts the timer and steps the engine frame by frame, then compares the
 * tickets, the stored grant day, the published countdown values and the log. Two clocks run side
 * by side: the pinned one changes only through setNow, while the countdown moves with engine
 * ticks, so a test that crosses midnight must move both. Replies arrive from another thread, so
 * the tests wait for a new log line before they check what a reply caused.
 */
#include "core/IGlobal.h"
#include "core/MyEvent.h"
#include "economy/NetworkTime.h"
#include "economy/TimeTaskManager.h"
#include "economy/TimeUtil.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/device/Clock.h"
#include "tests/economy/EconomyFixture.h"
#include "tests/economy/EventRecorder.h"
#include "tests/economy/SntpResponder.h"

#include <chrono>
#include <thread>

namespace {

// Must agree with the 30 frames per second that stepSeconds counts with, or stepped seconds and
// engine seconds drift apart.
constexpr double frame = 1.0 / 30;

LocalDateTime at(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0,
                 int32_t second = 0) {
    return {year, month, day, hour, minute, second};
}

// The timer on the stepping engine. Network time comes from the device clock:
// the client asks a loopback port where nothing listens, which fails at once,
// and the clock is pinned.
class TimeTaskManagerTest : public EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        // The sign in Etc zone names is reversed: Etc/GMT-8 is eight hours ahead of UTC.
        ASSERT_TRUE(Clock::setTimeZone("Etc/GMT-8"));
        NetworkTime::GetInstance().setServerOverride("127.0.0.1");
        NetworkTime::GetInstance().setPort(SntpResponder::closedPort());
    }
    // The server override, port, pinned clock and zone are set outside the fixture object, so they
    // are put back here for the tests that follow.
    void TearDown() override {
        NetworkTime::GetInstance().setServerOverride(std::nullopt);
        NetworkTime::GetInstance().setPort(SntpClient::defaultPort);
        Clock::useSystemNow();
        Clock::restoreTimeZone();
        EconomyTest::TearDown();
    }

    // Pins the device clock to this wall-clock time of the current zone.
    static void setNow(const LocalDateTime& local) {
        // The conversion goes through the current zone, so a test that changes the zone must do so
        // before it calls setNow.
        Clock::setFixedNow(TimeUtil::unixMillis(TimeUtil::fromWallMillis(TimeUtil::wallMillis(local))));
    }
    void recordGrantDay(const LocalDateTime& midnight) {
        LocalSaveManager::saveTakeFreeTicketTime(TimeUtil::DateTimeToSecond(midnight));
    }
    TimeTaskManager& timer() { return *TimeTaskManager::instance(); }

    // Starts the timer and steps frames until it has taken the time that its
    // request brings back from the client's thread.
    void startTimer() {
        // Counted before Init, so that only a time taken after this start ends the wait.
        const int before = timesTaken();
        timer().Init();
        waitForTimeTaken(before);
    }
    // The limit is ten real seconds, but every pass also moves engine time by one frame. Ticking
    // is needed because the timer takes the reply on the engine's side. A failed assertion here
    // ends only this helper, not the calling test.
    void waitForTimeTaken(int before) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (timesTaken() == before && std::chrono::steady_clock::now() < deadline) {
            m_engine.tick(frame);
            std::this_thread::yield();
        }
        ASSERT_GT(timesTaken(), before) << "the network time never reached the timer";
    }
    // Counts the log lines the timer writes when it takes a time. Clearing the log resets the
    // count, so clear it before reading a "before" value, not between that and the wait.
    int timesTaken() const {
        int count = 0;
        for (const LogCapture::Line& line : m_log.lines()) {
            count += line.text.starts_with("网络时间=") ? 1 : 0;
        }
        return count;
    }
    void stepSeconds(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame, so a product just under 30 still gives 30
        // frames.
        for (int i = 0; i < static_cast<int>(seconds * 30 + 0.5); ++i) {
            m_engine.tick(frame);
        }
    }
    static std::vector<int64_t> timerValues(const EventRecorder& recorder) {
        std::vector<int64_t> values;
        for (const Args& args : recorder.calls()) {
            // The event must carry an int64_t as its first argument; another type makes any_cast
            // throw and the test fail.
            values.push_back(std::any_cast<int64_t>(args.at(0)));
        }
        return values;
    }

    Engine m_engine;
};

TEST_F(TimeTaskManagerTest, DayCheckAtStart) {
    struct Case {
        const char* name;
        const char* zone;
        std::optional<LocalDateTime> lastGrantDay;
        LocalDateTime now;
        bool grants;
        int64_t firstTimerValue;
    };
    const LocalDateTime today = at(2024, 1, 15);
    // The first value published is one less than the wait. At 22:00 midnight is 7200 seconds away,
    // so 7199 is expected. Five missed days still bring a single grant of 8 tickets, and a first
    // start brings none.
    const Case cases[] = {
        {"first start at 22:00", "Etc/GMT-8", std::nullopt, at(2024, 1, 15, 22), false, 2 * 3600 - 1},
        {"last grant yesterday, start at 09:00", "Etc/GMT-8", at(2024, 1, 14), at(2024, 1, 15, 9), true,
         15 * 3600 - 1},
        {"last grant today", "Etc/GMT-8", today, at(2024, 1, 15, 9), false, 15 * 3600 - 1},
        {"last grant five days ago", "Etc/GMT-8", at(2024, 1, 10), at(2024, 1, 15, 9), true, 15 * 3600 - 1},
        {"first start at exactly midnight", "Etc/GMT-8", std::nullopt, today, false, 24 * 3600 - 1},
        // Summer time begins at 02:00 that day: midnight is 22 real hours after 01:00.
        {"day of a clock change", "Europe/Berlin", at(2024, 3, 30), at(2024, 3, 31, 1), true, 22 * 3600 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wiping the store and restarting keeps tickets and grant days of one case out of the
        // next.
        ASSERT_TRUE(store().deleteAll().ok());
        restart();
        ASSERT_TRUE(Clock::setTimeZone(c.zone));
        if (c.lastGrantDay) {
            recordGrantDay(*c.lastGrantDay);
        }
        setNow(c.now);
        // The recorders must exist before the timer starts, since the first countdown value and
        // the grant's events are sent during the start.
        const EventRecorder money(MyEvent::CHANGE_MONEY);
        const EventRecorder countdown(MyEvent::UPDATE_TIMER);

        startTimer();

        EXPECT_EQ(UserData::getTicket(), c.grants ? 8 : 0);
        EXPECT_EQ(money.count(), c.grants ? 2u : 0u);
        // A grant stores the midnight that began the current day, not the moment of the grant.
        // Without a grant the stored day stays as it was, or reads 0 if there never was one.
        const int64_t expectedGrantDay =
            c.grants ? TimeUtil::DateTimeToSecond(TimeUtil::midnightAfter(c.now, 0))
                     : (c.lastGrantDay ? TimeUtil::DateTimeToSecond(*c.lastGrantDay) : 0);
        EXPECT_EQ(LocalSaveManager::getLastTakeFreeTicketTime(), expectedGrantDay);
        EXPECT_EQ(timerValues(countdown), std::vector<int64_t>{c.firstTimerValue});
        EXPECT_TRUE(m_log.contains(LogLevel::Info, fmt::format("还需要等{}秒", c.firstTimerValue + 1)));
        EXPECT_TRUE(m_log.contains(LogLevel::Info,
                                   "下次领奖时间是" + TimeUtil::format(TimeUtil::midnightAfter(c.now, 1))));
    }
}

// A grant day stored from a server or a clock that was wrong would otherwise
// stop the free tickets until that day.
TEST_F(TimeTaskManagerTest, GrantDayPastTheNextMidnightDoesNotHoldTheGrantsBack) {
    struct Case {
        const char* name;
        LocalDateTime lastGrantDay;
    };
    // With the clock on 15 January the next midnight is 16 January, and both days lie past it.
    const Case cases[] = {
        {"the day of a reply dated 2036-02-07", at(2036, 2, 7)},
        {"the day after tomorrow", at(2024, 1, 17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(store().deleteAll().ok());
        restart();
        recordGrantDay(c.lastGrantDay);
        setNow(at(2024, 1, 15, 9));
        const EventRecorder countdown(MyEvent::UPDATE_TIMER);
        // Cleared so that the single error expected below belongs to this case alone.
        m_log.clear();

        startTimer();

        EXPECT_EQ(UserData::getTicket(), 0);
        // The stored day is pulled back to today without a grant, so the next tickets come at the
        // coming midnight.
        EXPECT_EQ(LocalSaveManager::getLastTakeFreeTicketTime(), TimeUtil::DateTimeToSecond(at(2024, 1, 15)));
        EXPECT_EQ(timerValues(countdown), std::vector<int64_t>{15 * 3600 - 1});
        EXPECT_EQ(m_log.count(LogLevel::Error), 1);
    }
}

// Two seconds before midnight the wait is 2: the start publishes 1, the next second publishes 0,
// and the second after that grants. Reaching 0 is therefore not yet the grant.
TEST_F(TimeTaskManagerTest, CountdownGrantsAtMidnightAndStartsTheNextDay) {
    setNow(at(2024, 1, 15, 23, 59, 58));
    const EventRecorder countdown(MyEvent::UPDATE_TIMER);
    startTimer();
    EXPECT_EQ(timerValues(countdown), (std::vector<int64_t>{1}));

    stepSeconds(1);
    EXPECT_EQ(timerValues(countdown), (std::vector<int64_t>{1, 0}));
    EXPECT_EQ(UserData::getTicket(), 0);

    // The grant asks for the time again; by then the day has begun.
    setNow(at(2024, 1, 16, 0, 0, 1));
    // Taken before the step, because the reply to the grant's request may already arrive while the
    // step runs.
    const int before = timesTaken();
    stepSeconds(1);
    EXPECT_EQ(UserData::getTicket(), 8);
    EXPECT_EQ(LocalSaveManager::getLastTakeFreeTicketTime(), TimeUtil::DateTimeToSecond(at(2024, 1, 16)));
    waitForTimeTaken(before);

    EXPECT_EQ(UserData::getTicket(), 8);
    // At 00:00:01 there are 86399 seconds left, so the new countdown opens with 86398.
    EXPECT_EQ(timerValues(countdown), (std::vector<int64_t>{1, 0, 24 * 3600 - 2}));
}

// The largest int64_t is handled like a missing grant day: no tickets at the start, one logged
// error, and the normal countdown from 22:00.
TEST_F(TimeTaskManagerTest, GrantDayAtTheLimitReadsAsNoGrantYet) {
    restartWithDocument(R"({"userData":{"takeFreeTicketTime":9223372036854775807}})");
    setNow(at(2024, 1, 15, 22));
    const EventRecorder countdown(MyEvent::UPDATE_TIMER);
    m_log.clear();

    startTimer();

    EXPECT_EQ(UserData::getTicket(), 0);
    EXPECT_EQ(timerValues(countdown), std::vector<int64_t>{2 * 3600 - 1});
    EXPECT_EQ(m_log.count(LogLevel::Error), 1);
    EXPECT_TRUE(m_log.contains(LogLevel::Error, "\"takeFreeTicketTime\" holds 9223372036854775807"));
}

// The countdown and the device clock disagree by a fraction of a second: the
// time taken after the grant may still be before the midnight granted for.
TEST_F(TimeTaskManagerTest, OneMidnightGrantsOnceWhateverTheFractionOfTheStart) {
    // With 0 milliseconds exactly 3 seconds remain; with 999 only 2.001 remain, which also rounds
    // up to 3.
    for (const int32_t millisecond : {0, 1, 400, 999}) {
        SCOPED_TRACE(millisecond);
        ASSERT_TRUE(store().deleteAll().ok());
        restart();
        m_log.clear();
        LocalDateTime start = at(2024, 1, 15, 23, 59, 57);
        start.millisecond = millisecond;
        setNow(start);
        const EventRecorder countdown(MyEvent::UPDATE_TIMER);
        startTimer();
        const int64_t wait = timer().waitSecond + 1;
        EXPECT_EQ(wait, 3) << "a part of a second counts as a whole one";

        LocalDateTime beforeMidnight = at(2024, 1, 15, 23, 59, 59);
        beforeMidnight.millisecond = 999;
        // One millisecond before midnight, the grant for the 16th is stored while the clock still
        // reads the 15th. The time taken next must neither grant again nor aim at the same
        // midnight.
        setNow(beforeMidnight);
        const int before = timesTaken();
        stepSeconds(static_cast<double>(wait));
        EXPECT_EQ(UserData::getTicket(), 8);
        EXPECT_EQ(LocalSaveManager::getLastTakeFreeTicketTime(), TimeUtil::DateTimeToSecond(at(2024, 1, 16)));
        waitForTimeTaken(before);
        stepSeconds(3);
        // Now the clock passes the midnight already granted for, which must not add a second 8.
        setNow(at(2024, 1, 16, 0, 0, 2));
        stepSeconds(3);

        EXPECT_EQ(UserData::getTicket(), 8);
        EXPECT_TRUE(m_log.contains(LogLevel::Info, "下次领奖时间是2024-01-17 00:00:00.000"));
        const std::vector<int64_t> values = timerValues(countdown);
        ASSERT_FALSE(values.empty());
        // The margin of 6 covers the two stretches of three seconds stepped after the grant.
        EXPECT_GE(values.back(), 24 * 3600 - 6) << "the next countdown runs to the next midnight";
    }
}

TEST_F(TimeTaskManagerTest, RestartStopsTheRunningCountdownAndGrantsNothingByItself) {
    setNow(at(2024, 1, 15, 22));
    const EventRecorder countdown(MyEvent::UPDATE_TIMER);
    startTimer();
    stepSeconds(3);

    setNow(at(2024, 1, 15, 22, 0, 3));
    startTimer();
    stepSeconds(2);

    // The first run gives 7199 to 7196. The restart at 22:00:03 has 7197 seconds left and
    // publishes 7196 again, then two more. A first countdown still running would add extra values.
    EXPECT_EQ(timerValues(countdown), (std::vector<int64_t>{7199, 7198, 7197, 7196, 7196, 7195, 7194}));
    EXPECT_EQ(UserData::getTicket(), 0);
}

TEST_F(TimeTaskManagerTest, AGrantThatCannotBeSavedIsGrantedOnceTheStoreTakesWritesAgain) {
    recordGrantDay(at(2024, 1, 14));
    setNow(at(2024, 1, 15, 9));
    refuseWrites(true);
    startTimer();
    EXPECT_EQ(UserData::getTicket(), 0);
    // The day must stay unrecorded along with the tickets, or the grant would be lost once writes
    // work again.
    EXPECT_EQ(LocalSaveManager::getLastTakeFreeTicketTime(), TimeUtil::DateTimeToSecond(at(2024, 1, 14)));

    refuseWrites(false);
    const int before = timesTaken();
    // Saving something unrelated is enough: the store's first successful write leads the timer to
    // take the time again and make up the grant.
    EXPECT_TRUE(LocalSaveManager::saveThemeColor(1));
    waitForTimeTaken(before);
    EXPECT_EQ(UserData::getTicket(), 8);
    EXPECT_EQ(LocalSaveManager::getLastTakeFreeTicketTime(), TimeUtil::DateTimeToSecond(at(2024, 1, 15)));

    // Reading the tickets back after a restart shows that they reached the store and not just
    // memory.
    restart();
    UserData::Init();
    EXPECT_EQ(UserData::getTicket(), 8);
}

} // namespace
