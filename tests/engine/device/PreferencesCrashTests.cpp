#include "engine/core/LogCapture.h"
#include "engine/device/Preferences.h"
#include "tests/engine/device/TempFolder.h"

#include <charconv>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A value whose length and contents follow from its sequence number, written
// "<sequence>|<body>", so a reader can tell a whole value from a torn one.
std::string makeRecord(uint64_t sequence) {
    static constexpr std::string_view pieces[] = {"a", "Z", "\"", "\\", "\n", "等", "🌙", "{", "}"};
    std::mt19937_64 generator(sequence);
    const size_t length = generator() % 6000;
    std::string record = std::to_string(sequence) + "|";
    while (record.size() < length) {
        record += pieces[generator() % std::size(pieces)];
    }
    return record;
}

// The sequence number of a whole record, or nothing for a torn one.
std::optional<uint64_t> checkRecord(std::string_view record) {
    uint64_t sequence = 0;
    if (std::from_chars(record.data(), record.data() + record.size(), sequence).ec != std::errc() ||
        record != makeRecord(sequence)) {
        return std::nullopt;
    }
    return sequence;
}

// Runs in the child: sets "a" then "b" to the same record, and reports each
// sequence number on the pipe once both sets have returned.
[[noreturn]] void runWriter(const std::filesystem::path& file, int reportFd, uint64_t firstSequence) {
    DeviceResult<Preferences> store = Preferences::open(file);
    if (!store.ok()) {
        ::_exit(2);
    }
    for (uint64_t sequence = firstSequence;; ++sequence) {
        const std::string record = makeRecord(sequence);
        if (!store.value().setString("a", record).ok() || !store.value().setString("b", record).ok()) {
            ::_exit(3);
        }
        if (::write(reportFd, &sequence, sizeof sequence) != sizeof sequence) {
            ::_exit(4);
        }
    }
}

struct Writer {
    pid_t pid;
    int reportFd;
};

Writer startWriter(const std::filesystem::path& file, uint64_t firstSequence) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return {-1, -1};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        runWriter(file, fds[1], firstSequence);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

bool waitForFirstReport(int fd) {
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, 10'000) == 1 && (ready.revents & POLLIN);
}

// The last sequence number the writer reported before it died.
std::optional<uint64_t> lastReport(int fd) {
    std::optional<uint64_t> last;
    uint64_t sequence = 0;
    while (::read(fd, &sequence, sizeof sequence) == sizeof sequence) {
        last = sequence;
    }
    return last;
}

TEST(PreferencesCrashTest, KilledWriterLeavesWholeValuesThatWereSet) {
    TempFolder folder;
    const std::filesystem::path file = folder / "prefs.json";
    const unsigned seed = std::random_device()();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicros(0, 1500);

    uint64_t nextSequence = 1;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const Writer writer = startWriter(file, nextSequence);
        ASSERT_GT(writer.pid, 0);
        const bool started = waitForFirstReport(writer.reportFd);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(writer.pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(writer.pid, &status, 0), writer.pid);
        const std::optional<uint64_t> reported = lastReport(writer.reportFd);
        ::close(writer.reportFd);
        ASSERT_TRUE(started);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer failed, status " << status;
        ASSERT_TRUE(reported);

        LogCapture log;
        DeviceResult<Preferences> store = Preferences::open(file);
        ASSERT_TRUE(store.ok());
        EXPECT_TRUE(log.lines().empty());
        const std::optional<uint64_t> a = checkRecord(store.value().getString("a"));
        const std::optional<uint64_t> b = checkRecord(store.value().getString("b"));
        ASSERT_TRUE(a && b) << "torn value";
        // Every set that returned is on disk; at most the set in progress is newer.
        EXPECT_TRUE(*a == *reported || *a == *reported + 1) << *a << " after report " << *reported;
        EXPECT_TRUE(*b == *a || *b + 1 == *a) << *b << " beside " << *a;
        nextSequence = *a + 1;
    }
}

} // namespace
