/*
 * Runs the SNTP time client against small servers on the loopback address and checks which time it
 * hands out: the server's, turned into local time, or the pinned device clock's when the exchange
 * fails or the answer is implausible. A typical test starts an SntpResponder, points the client at
 * its port, fetches, and compares the source and time of the reading. The client is a single
 * shared instance whose host, port, timeout and remembered time outlast a fetch, so the fixture
 * resets them around each test.
 */
#include "core/IGlobal.h"
#include "economy/NetworkTime.h"
#include "economy/TimeUtil.h"
#include "engine/device/Clock.h"
#include "tests/economy/SntpResponder.h"

#include <algorithm>
#include <condition_variable>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// 2024-01-15 12:00:00 UTC on the NTP scale, which counts from 1900.
constexpr uint32_t noonSeconds = 1'705'320'000u + 2'208'988'800u;
// The device clock, 2024-01-15 10:20:30.400 UTC, which every fallback gives.
constexpr int64_t deviceMillis = 1'705'314'030'400;
constexpr int64_t dayMillis = 24 * 3600 * 1000;
constexpr uint64_t unixToNtpSeconds = 2'208'988'800u;

// A Unix time in whole seconds as the seconds of an NTP timestamp, which wrap
// at the end of each era.
constexpr uint32_t ntpSeconds(int64_t unixSeconds) {
    // The sum is made in 64 bits and then cut to 32, and that cut is the wrap. For 2'086'041'600
    // the sum is 4'295'030'400, which is past 2^32 = 4'294'967'296, so the result is 63'104.
    return static_cast<uint32_t>(static_cast<uint64_t>(unixSeconds) + unixToNtpSeconds);
}

class NetworkTimeTest : public testing::Test {
protected:
    void SetUp() override {
        // The sign in Etc zone names is reversed: GMT-8 lies east of Greenwich.
        ASSERT_TRUE(Clock::setTimeZone("Etc/GMT-8")); // UTC+8
        Clock::setFixedNow(deviceMillis);
        // Bounds the wait for a server that stays silent, which would otherwise last the default
        // timeout.
        client().setReceiveTimeout(300ms);
        // A time taken by an earlier test would otherwise be what this test's first answer is
        // measured against.
        client().forgetTakenTime();
    }
    // The client and the clock outlive the fixture, so whatever a test changed has to be undone
    // here, also when one of its assertions ended it early.
    void TearDown() override {
        client().forgetTakenTime();
        client().setServerOverride(std::nullopt);
        client().setPort(SntpClient::defaultPort);
        client().setReceiveTimeout(SntpClient::defaultReceiveTimeout);
        Clock::useSystemNow();
        Clock::restoreTimeZone();
    }

    static NetworkTime& client() { return NetworkTime::GetInstance(); }
    static void useServer(const std::string& host, uint16_t port) {
        client().setServerOverride(host);
        client().setPort(port);
    }
};

// The fraction counts in units of 1/2^32 second: 0x80000000 is exactly 500 ms, while 0xFFFFFFFF is
// just under 1000 ms and must be cut to 999, not rounded up into the next second. Noon UTC reads
// as 20:00 at UTC+8.
TEST_F(NetworkTimeTest, ServerTimeArrivesAsLocalTime) {
    struct Case {
        const char* name;
        uint32_t seconds;
        uint32_t fraction;
        const char* local;
    };
    const Case cases[] = {
        {"whole seconds", noonSeconds, 0, "2024-01-15 20:00:00.000"},
        {"fraction of a half", noonSeconds, 0x8000'0000u, "2024-01-15 20:00:00.500"},
        {"fraction cut to whole milliseconds", noonSeconds, 0xFFFF'FFFFu, "2024-01-15 20:00:00.999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new responder in each pass starts with an empty request list, so the count of one
        // below covers this fetch alone.
        const SntpResponder server(SntpResponder::Reply::Time, c.seconds, c.fraction);
        useServer("127.0.0.1", server.port());

        const TimeReading reading = client().fetch();

        EXPECT_EQ(reading.source, TimeSource::Network);
        EXPECT_EQ(TimeUtil::format(reading.time), c.local);
        EXPECT_EQ(reading.time.utcOffsetSeconds, 8 * 3600);
        EXPECT_EQ(client().initTime(), reading.time);
        const std::vector<std::vector<uint8_t>> requests = server.requests();
        ASSERT_EQ(requests.size(), 1u);
        ASSERT_EQ(requests[0].size(), 48u);
        // In binary 00 011 011: leap indicator 0, version 3, mode 3 (client).
        EXPECT_EQ(requests[0][0], 0x1B);
        EXPECT_EQ(std::vector<uint8_t>(requests[0].begin() + 1, requests[0].begin() + 40),
                  std::vector<uint8_t>(39, 0));
        // The transmit timestamp carries the device clock's seconds on the NTP scale.
        const uint32_t sentSeconds = uint32_t{requests[0][40]} << 24 | uint32_t{requests[0][41]} << 16 |
                                     uint32_t{requests[0][42]} << 8 | requests[0][43];
        // 1'705'314'030 + 2'208'988'800 = 3'914'302'830. The division drops the clock's 400 ms;
        // the fraction in bytes 44 to 47 is not checked here.
        EXPECT_EQ(sentSeconds, deviceMillis / 1000 + 2'208'988'800);
    }
}

TEST_F(NetworkTimeTest, RepliesThatAreNoAnswerToTheRequestGiveTheDeviceClock) {
    struct Case {
        const char* name;
        SntpResponder::Tamper tamper;
        // Defaults to a good time, so a case that only tampers is turned down for the tampering
        // and not for its time.
        uint32_t seconds = noonSeconds;
    };
    // Byte 0 packs leap indicator (2 bits), version (3) and mode (3). 0x19, 0x1B and 0x1D keep
    // version 3 and differ in mode, 1, 3 and 5, where an answer has 4. 0xDC is 11 011 100, a
    // proper server mode with leap indicator 3. Bytes 24 to 31 hold the originate timestamp, which
    // has to echo the request; flipping one bit of its last byte is enough to be refused.
    const Case cases[] = {
        {"zero transmit timestamp", {}, 0},
        {"client mode", [](SntpResponder::Packet& p) { p[0] = 0x1B; }},
        {"symmetric active mode", [](SntpResponder::Packet& p) { p[0] = 0x19; }},
        {"broadcast mode", [](SntpResponder::Packet& p) { p[0] = 0x1D; }},
        {"leap indicator: clock not synchronised", [](SntpResponder::Packet& p) { p[0] = 0xDC; }},
        {"stratum 0 (kiss of death)", [](SntpResponder::Packet& p) { p[1] = 0; }},
        {"stratum 16", [](SntpResponder::Packet& p) { p[1] = 16; }},
        {"stratum 255", [](SntpResponder::Packet& p) { p[1] = 255; }},
        {"originate timestamp of another request", [](SntpResponder::Packet& p) { p[31] ^= 1; }},
        {"originate timestamp missing", [](SntpResponder::Packet& p) { std::fill_n(p.begin() + 24, 8, 0); }},
        {"48 bytes of 0xFF", [](SntpResponder::Packet& p) { p.fill(0xFF); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SntpResponder server(SntpResponder::Reply::Time, c.seconds, 0, c.tamper);
        useServer("127.0.0.1", server.port());

        const TimeReading reading = client().fetch();

        EXPECT_EQ(reading.source, TimeSource::Fallback);
        EXPECT_EQ(reading.time, Clock::localTimeAt(deviceMillis));
        // Shows that the request did arrive, so the fallback comes from refusing the reply and not
        // from a failed exchange.
        EXPECT_EQ(server.requests().size(), 1u);
    }
    // A leap second announced for the end of the day is an ordinary answer.
    const SntpResponder leap(SntpResponder::Reply::Time, noonSeconds, 0,
                             [](SntpResponder::Packet& p) { p[0] = 0x5C; });
    useServer("127.0.0.1", leap.port());
    // 0x5C is 01 011 100: leap indicator 1 with server mode. Only the value 3 in those two bits
    // means an unsynchronised clock.
    EXPECT_EQ(client().fetch().source, TimeSource::Network);
}

// Each reply answers the request correctly; only its time is in question.
TEST_F(NetworkTimeTest, TimesThatMakeNoSenseNextToTheDeviceClockGiveTheDeviceClock) {
    struct Case {
        const char* name;
        // Hides the constant of the same name inside this struct only; the initialisers below
        // still use the constant.
        int64_t deviceMillis;
        uint32_t seconds;
        std::optional<const char*> local; // none: the device clock is given
    };
    // 2036-02-08 00:00:00 UTC, a day into the second NTP era.
    constexpr int64_t afterRollover = 2'086'041'600;
    // An NTP second does not say which era it belongs to. The value 1 reads as 2036-02-07 06:28:17
    // UTC, which is refused beside a 2024 clock and accepted beside a 2036 one. The 29 and 31 day
    // cases lie on either side of the allowed distance without fixing its exact size. The accepted
    // 29 day case ends in .000 because the server sends whole seconds.
    const Case cases[] = {
        {"the last second of the first era, 2036-02-07", deviceMillis, 0xFFFF'FFFFu, std::nullopt},
        {"1970", deviceMillis, ntpSeconds(0), std::nullopt},
        {"a second after 1900 reads as 2036", deviceMillis, 1, std::nullopt},
        {"31 days ahead", deviceMillis, ntpSeconds(deviceMillis / 1000 + 31 * 86400), std::nullopt},
        {"31 days behind", deviceMillis, ntpSeconds(deviceMillis / 1000 - 31 * 86400), std::nullopt},
        {"29 days ahead", deviceMillis, ntpSeconds(deviceMillis / 1000 + 29 * 86400),
         "2024-02-13 18:20:30.000"},
        {"a day after the era rollover", afterRollover * 1000, ntpSeconds(afterRollover),
         "2036-02-08 08:00:00.000"},
        {"the rollover's first second", afterRollover * 1000, 1, "2036-02-07 14:28:17.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the time accepted in the 29 days case would be the yardstick for the 2036
        // cases after it, and they would be refused as twelve years off.
        client().forgetTakenTime();
        Clock::setFixedNow(c.deviceMillis);
        const SntpResponder server(SntpResponder::Reply::Time, c.seconds);
        useServer("127.0.0.1", server.port());

        const TimeReading reading = client().fetch();

        if (c.local) {
            EXPECT_EQ(reading.source, TimeSource::Network);
            EXPECT_EQ(TimeUtil::format(reading.time), *c.local);
        } else {
            EXPECT_EQ(reading.source, TimeSource::Fallback);
            EXPECT_EQ(reading.time, Clock::localTimeAt(c.deviceMillis));
        }
    }
}

// A clock moved far while the app runs does not make the server's time look
// wrong: it is measured against the last time taken, carried forward.
TEST_F(NetworkTimeTest, TheLastTimeTakenVouchesForTheNextWhenTheClockWasMoved) {
    const SntpResponder first(SntpResponder::Reply::Time, ntpSeconds(deviceMillis / 1000));
    useServer("127.0.0.1", first.port());
    ASSERT_EQ(client().fetch().source, TimeSource::Network);

    // Sixty days is well beyond the 31 that the previous test sees refused, so an answer near the
    // old time can now pass only by the remembered one.
    Clock::setFixedNow(deviceMillis + 60 * dayMillis);
    const SntpResponder later(SntpResponder::Reply::Time, ntpSeconds(deviceMillis / 1000 + 1));
    useServer("127.0.0.1", later.port());
    EXPECT_EQ(client().fetch().source, TimeSource::Network);

    // With the remembered time gone only the moved clock is left to compare with, and the same
    // server's answer is now refused.
    client().forgetTakenTime();
    EXPECT_EQ(client().fetch().source, TimeSource::Fallback);
}

TEST_F(NetworkTimeTest, AnyFailureGivesTheDeviceClock) {
    // Both responders live outside the loop because the table stores their port numbers, which
    // have to stay in use until the last case has run.
    const SntpResponder silent(SntpResponder::Reply::Silent);
    const SntpResponder shortReply(SntpResponder::Reply::Short, noonSeconds);
    struct Case {
        const char* name;
        std::string host;
        uint16_t port;
    };
    // The .invalid domain is reserved and never resolves, so that case fails at the name lookup,
    // before a port matters.
    const Case cases[] = {
        {"no answer in time", "127.0.0.1", silent.port()},
        {"a datagram shorter than a packet", "127.0.0.1", shortReply.port()},
        {"nothing listening", "127.0.0.1", SntpResponder::closedPort()},
        {"a host name that does not resolve", "no-such-host.invalid", SntpClient::defaultPort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useServer(c.host, c.port);

        const TimeReading reading = client().fetch();

        EXPECT_EQ(reading.source, TimeSource::Fallback);
        EXPECT_EQ(reading.time, Clock::localTimeAt(deviceMillis));
    }
}

TEST_F(NetworkTimeTest, EachRequestCallsBackOnceOnItsOwnThread) {
    const SntpResponder server(SntpResponder::Reply::Time, noonSeconds);
    useServer("127.0.0.1", server.port());
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::pair<LocalDateTime, std::thread::id>> calls;

    // The callback captures the mutex, the condition variable and the list by reference and runs
    // on another thread, so these locals have to outlive it. It fills the list under the mutex
    // that the waits below use.
    client().GetNetworkTimeAsync([&](const LocalDateTime& time) {
        std::lock_guard lock(mutex);
        calls.emplace_back(time, std::this_thread::get_id());
        arrived.notify_all();
    });

    std::unique_lock lock(mutex);
    // The predicate is tested before sleeping, so a callback that ran before this line is not
    // missed.
    ASSERT_TRUE(arrived.wait_for(lock, 5s, [&] { return !calls.empty(); }));
    // Time for a second call to show, if there were one.
    EXPECT_FALSE(arrived.wait_for(lock, 200ms, [&] { return calls.size() > 1; }));
    // The wait returns with the mutex held again, so the list can be read here without a race.
    EXPECT_EQ(TimeUtil::format(calls[0].first), "2024-01-15 20:00:00.000");
    EXPECT_NE(calls[0].second, std::this_thread::get_id());
}

TEST_F(NetworkTimeTest, ServerFollowsTheProjectTypeUnlessOverridden) {
    // A global that the fixture does not reset, so the test restores it itself. The checks in
    // between are EXPECT and not ASSERT, so a failing one still reaches the restoring line.
    const int32_t projectType = IGlobal::projectType;
    IGlobal::projectType = 2;
    EXPECT_EQ(client().serverHost(), NetworkTime::TIME_SERVER_URL2);
    IGlobal::projectType = 1;
    EXPECT_EQ(client().serverHost(), NetworkTime::TIME_SERVER_URL1);
    client().setServerOverride("ntp.test");
    EXPECT_EQ(client().serverHost(), "ntp.test");
    IGlobal::projectType = projectType;
}

} // namespace
