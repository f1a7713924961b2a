/*
 * Checks how UrlOpener hands a URL on, either to a recorder inside the test or to a real child
 * process. The fixture installs the recorder before each test and puts the defaults back
 * afterwards, because both settings are static and outlive the fixture. Tests that need a process
 * clear the recorder first and name their own command. What the child does is then awaited by
 * polling, since it runs on its own schedule.
 */
#include "engine/core/LogCapture.h"
#include "engine/device/UrlOpener.h"
#include "tests/engine/device/TempFolder.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

class UrlOpenerTest : public testing::Test {
protected:
    void SetUp() override {
        UrlOpener::setRecorder([this](const std::string& url) { m_opened.push_back(url); });
    }
    void TearDown() override {
        // The recorder captures this fixture by pointer, so it has to go before the fixture does.
        UrlOpener::setRecorder({});
        UrlOpener::setCommand(UrlOpener::defaultCommand);
    }

    std::vector<std::string> m_opened;
};

// Polls for something a separate process does, for at most five seconds.
template <class Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Children of this process that have not been reaped yet, zombies included.
bool hasChildren() {
    // Linux lists children under the thread that started them, so the files of all threads are
    // read. A file without a process id makes the extraction fail and counts as no children.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string children;
        if (std::ifstream(task.path() / "children") >> children) {
            return true;
        }
    }
    return false;
}

TEST_F(UrlOpenerTest, RecorderReceivesTheUrl) {
    ASSERT_TRUE(UrlOpener::open("https://example.com/book?id=7&lang=中文").ok());
    EXPECT_EQ(m_opened, std::vector<std::string>{"https://example.com/book?id=7&lang=中文"});
}

TEST_F(UrlOpenerTest, RefusesUrlsThatCannotBeOneSafeArgument) {
    // The explicit length of 10 keeps the NUL and the b after it in the string. A process argument
    // ends at its first NUL, and one that starts with a dash can be read as an option.
    for (const std::string& url : {std::string(), std::string("--help"), std::string("http://a\0b", 10)}) {
        SCOPED_TRACE(url);
        LogCapture log;
        EXPECT_FALSE(UrlOpener::open(url).ok());
        EXPECT_EQ(log.count(LogLevel::Error), 1);
    }
    EXPECT_TRUE(m_opened.empty());
}

TEST_F(UrlOpenerTest, SpawnedOpenerGetsTheUrlAsOneArgumentAndIsReaped) {
    TempFolder folder;
    const std::filesystem::path opener = folder / "fake-opener";
    // Writes its argument count and each argument, NUL-terminated, then renames
    // the result into place so the test never reads it half-written.
    writeBytes(opener, "#!/bin/sh\n"
                       "out=\"$(dirname \"$0\")/argv\"\n"
                       "printf '%s\\n' \"$#\" > \"$out.part\"\n"
                       "for arg in \"$@\"; do printf '%s\\0' \"$arg\" >> \"$out.part\"; done\n"
                       "mv \"$out.part\" \"$out\"\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    UrlOpener::setRecorder({});
    UrlOpener::setCommand(opener.string());

    const std::string url = "http://x/;rm -rf ~ $(touch pwned) `id` 'q' \"dq\" a b&c|d 等待";
    ASSERT_TRUE(UrlOpener::open(url).ok());

    const std::filesystem::path argv = folder / "argv";
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(argv); }));
    // The leading 1 is the argument count. Had the URL been split at its spaces, the count would
    // be higher and NULs would stand between the pieces.
    EXPECT_EQ(readBytes(argv), "1\n" + url + std::string(1, '\0'));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    // The result file appears while the script is still running, so the end of the child has to be
    // awaited separately.
    EXPECT_TRUE(eventually([] { return !hasChildren(); })) << "the opener process was not reaped";
}

TEST_F(UrlOpenerTest, MissingOpenerIsAnError) {
    UrlOpener::setRecorder({});
    UrlOpener::setCommand("/nonexistent/velnor-opener");
    LogCapture log;
    EXPECT_FALSE(UrlOpener::open("https://example.com").ok());
    EXPECT_TRUE(log.contains(LogLevel::Error, "/nonexistent/velnor-opener"));
}

} // namespace
