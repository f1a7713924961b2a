/*
 * Drives the process-wide EngineLog through the Debug calls and checks what reaches the log file,
 * the observers and stderr. Most tests open a file, log some lines, close it and read it back,
 * while a LogCapture counts what observers received. Filter, verbosity and the open file are
 * static state shared by all tests, so the fixture resets them after each one.
 */
#include "engine/core/LogCapture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A file that can't be opened gives an empty list, so callers check the size before they index.
std::vector<std::string> readLines(const std::filesystem::path& file) {
    std::ifstream stream(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Written lines carry a prefix before the level, so tests compare only the tail.
bool endsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

class LogTest : public testing::Test {
protected:
    // The file is closed before its folder is removed, and the filter and verbosity go back to the
    // values the next test expects.
    void TearDown() override {
        EngineLog::setFilter(LogFilter::All);
        EngineLog::setVerbose(false);
        EngineLog::closeFile();
        std::filesystem::remove_all(m_folder);
    }

    // The process id keeps test processes running at the same time apart. Tests within one process
    // share the path, which is why TearDown deletes it.
    const std::filesystem::path m_folder =
        std::filesystem::path(testing::TempDir()) / ("velnor-log-" + std::to_string(::getpid()));
};

TEST_F(LogTest, FilterAndVerbose) {
    const struct {
        LogFilter filter;
        bool verbose;
        LogLevel level;
        bool kept;
    } cases[] = {
        {LogFilter::All, false, LogLevel::Info, true},
        {LogFilter::All, false, LogLevel::Warning, true},
        {LogFilter::All, false, LogLevel::Error, true},
        {LogFilter::All, false, LogLevel::Exception, true},
        {LogFilter::ErrorsOnly, false, LogLevel::Info, false},
        {LogFilter::ErrorsOnly, false, LogLevel::Warning, false},
        {LogFilter::ErrorsOnly, false, LogLevel::Error, true},
        {LogFilter::ErrorsOnly, false, LogLevel::Exception, true},
        {LogFilter::ErrorsOnly, true, LogLevel::Info, true},
        {LogFilter::ErrorsOnly, true, LogLevel::Warning, true},
    };
    // Verbose overrides the filter: Info is dropped under ErrorsOnly alone but kept once verbose
    // is on.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "filter " << static_cast<int>(c.filter) << " verbose " << c.verbose
                                        << " level " << static_cast<int>(c.level));
        EngineLog::setFilter(c.filter);
        EngineLog::setVerbose(c.verbose);
        // A new capture for each case starts its counts at zero.
        LogCapture log;
        EngineLog::write(c.level, "line");
        EXPECT_EQ(log.count(c.level), c.kept ? 1 : 0);
    }
}

TEST_F(LogTest, FileGetsEveryLevelByNameAndTextUnchanged) {
    // The "logs" folder doesn't exist yet, so opening the file has to create it.
    const std::filesystem::path file = m_folder / "logs" / "velnor.log";
    LogCapture log;
    ASSERT_TRUE(EngineLog::openFile(file));
    Debug::Log("等待获取UUID");
    // Text that looks like format fields must come out as it is, not be formatted.
    Debug::LogWarning("braces {} {:x} stay");
    Debug::LogError("error 🌙");
    Debug::LogException("boom");
    EngineLog::closeFile();

    const std::vector<std::string> lines = readLines(file);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(endsWith(lines[0], "[info] 等待获取UUID")) << lines[0];
    EXPECT_TRUE(endsWith(lines[1], "[warning] braces {} {:x} stay")) << lines[1];
    EXPECT_TRUE(endsWith(lines[2], "[error] error 🌙")) << lines[2];
    EXPECT_TRUE(endsWith(lines[3], "[exception] boom")) << lines[3];
    EXPECT_TRUE(log.contains(LogLevel::Info, "等待获取UUID"));
    EXPECT_TRUE(log.contains(LogLevel::Exception, "boom"));

    // Reopening appends: the four earlier lines stay and one is added, while the line logged after
    // closing never gets there.
    ASSERT_TRUE(EngineLog::openFile(file));
    Debug::Log("after reopening");
    EngineLog::closeFile();
    Debug::Log("after closing");
    const std::vector<std::string> appended = readLines(file);
    ASSERT_EQ(appended.size(), 5u);
    EXPECT_TRUE(endsWith(appended[4], "[info] after reopening"));
}

// A fault met in a loop (a chapter file missing a million times) must not
// flood the log: lines of one kind past the first few are counted instead.
TEST_F(LogTest, RepeatedErrorsOfOneKindAreSummarisedInTheFile) {
    const std::filesystem::path file = m_folder / "velnor.log";
    LogCapture log;
    ASSERT_TRUE(EngineLog::openFile(file));
    // These texts differ only in their number, which makes them one kind.
    for (int i = 1; i <= 1000; ++i)
        Debug::LogError("Resources: no text resource \"books/tale/tale_" + std::to_string(i) + "\"");
    Debug::LogError("another kind of line");
    // Info lines that differ only in a number are all written, none of them summarised.
    for (int i = 0; i < 20; ++i)
        Debug::Log("book.id=" + std::to_string(i));
    EngineLog::closeFile();

    const std::vector<std::string> lines = readLines(file);
    // Indexes 0 to 4 are the lines shown, 5 is the note, 6 to 8 are the counts, 9 is the other
    // error and the last 20 are the Info lines, 30 in all.
    ASSERT_EQ(lines.size(), 5u + 1 + 3 + 1 + 20) << "5 shown, the note, counts at 10, 100 and 1000";
    EXPECT_TRUE(endsWith(lines[4], "no text resource \"books/tale/tale_5\""));
    EXPECT_TRUE(endsWith(lines[5], "counted from here, not shown: Resources: no text resource "
                                   "\"books/tale/tale_6\""))
        << lines[5];
    EXPECT_TRUE(endsWith(lines[8], "[error] 1000 lines like this one so far: Resources: no text resource "
                                   "\"books/tale/tale_1000\""))
        << lines[8];
    EXPECT_TRUE(endsWith(lines[9], "[error] another kind of line"));
    // The 1000 repeats plus the other error. The note and the counts go to the file only, or this
    // would be higher.
    EXPECT_EQ(log.count(LogLevel::Error), 1001) << "observers see every line";
}

TEST_F(LogTest, FileIsTheOwnersAndNeverReachedThroughALink) {
    std::filesystem::create_directories(m_folder);
    const std::filesystem::path victim = m_folder / "victim";
    { std::ofstream(victim) << "keep me\n"; }
    const std::filesystem::path file = m_folder / "velnor.log";
    std::filesystem::create_symlink(victim, file);
    LogCapture log;
    EXPECT_FALSE(EngineLog::openFile(file));
    Debug::Log("not for the victim");
    // The refused open must neither empty the link's target nor add to it.
    EXPECT_EQ(readLines(victim), std::vector<std::string>{"keep me"});
    EXPECT_TRUE(log.contains(LogLevel::Error, "Cannot open the log file"));

    std::filesystem::remove(file);
    // With a umask of 0 the system masks no permission bits, so the owner-only mode checked below
    // has to come from openFile itself.
    const mode_t umask = ::umask(0);
    ASSERT_TRUE(EngineLog::openFile(file));
    ::umask(umask);
    Debug::Log("line");
    EXPECT_EQ(std::filesystem::status(file).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(LogTest, FileIsRotatedBeforeItPassesItsLimit) {
    const std::filesystem::path file = m_folder / "velnor.log";
    ASSERT_TRUE(EngineLog::openFile(file, 1000));
    // Each line is at least 46 characters, so 100 of them exceed 4600 bytes and force several
    // rotations at a limit of 1000.
    for (int i = 0; i < 100; ++i)
        Debug::Log("line " + std::to_string(i) + std::string(40, '.'));
    EngineLog::closeFile();

    std::filesystem::path previous = file;
    previous += ".1";
    EXPECT_LE(std::filesystem::file_size(file), 1000u);
    EXPECT_LE(std::filesystem::file_size(previous), 1000u);
    const std::vector<std::string> lines = readLines(file);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(endsWith(lines.back(), "line 99" + std::string(40, '.')));
    // Only the current file and one predecessor remain, however many rotations there were.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder), {}), 2);
}

TEST_F(LogTest, FileThatCannotBeOpenedIsAnError) {
    std::filesystem::create_directories(m_folder);
    LogCapture log;
    // The path names an existing folder, which can't be opened as a file to write.
    EXPECT_FALSE(EngineLog::openFile(m_folder));
    EXPECT_EQ(log.count(LogLevel::Error), 1);
}

TEST_F(LogTest, CaptureKeepsLinesOffStderrUntilTheLastCaptureEnds) {
    testing::internal::CaptureStderr();
    {
        LogCapture outer;
        {
            LogCapture inner;
            Debug::LogError("hidden one");
        }
        // The inner capture has ended, but the outer one still holds stderr back. It also received
        // the line logged while both were alive, hence the count of 2.
        Debug::LogError("hidden two");
        EXPECT_EQ(outer.count(LogLevel::Error), 2);
    }
    Debug::LogError("shown");
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed.find("hidden"), std::string::npos) << printed;
    EXPECT_NE(printed.find("[error] shown"), std::string::npos) << printed;
}

TEST_F(LogTest, ObserverMayLogAndRemoveItself) {
    LogCapture log;
    int handle = 0;
    int calls = 0;
    handle = EngineLog::addObserver([&](LogLevel, std::string_view) {
        ++calls;
        // The handle is captured by reference because it is assigned only after addObserver
        // returns. Removal comes before the nested Log, so that line doesn't call this observer
        // again.
        EngineLog::removeObserver(handle);
        Debug::Log("from the observer");
    });
    Debug::Log("first");
    Debug::Log("second");
    EXPECT_EQ(calls, 1);
    // "first", the observer's own line and "second".
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(LogTest, LinesFromManyThreadsArriveWhole) {
    const std::filesystem::path file = m_folder / "threads.log";
    ASSERT_TRUE(EngineLog::openFile(file));
    constexpr int threadCount = 8;
    constexpr int linesPerThread = 200;
    // A long body makes it likely that writes which mix would show up as a broken line.
    const std::string body(300, 'x');
    LogCapture log;
    {
        // Leaving this block joins the threads, so all 8 * 200 = 1600 lines have been logged
        // before the file is closed.
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < threadCount; ++thread) {
            threads.emplace_back([&, thread] {
                for (int line = 0; line < linesPerThread; ++line) {
                    Debug::Log(std::to_string(thread) + " " + body);
                }
            });
        }
    }
    EngineLog::closeFile();
    EXPECT_EQ(log.count(LogLevel::Info), threadCount * linesPerThread);
    const std::vector<std::string> lines = readLines(file);
    ASSERT_EQ(lines.size(), static_cast<size_t>(threadCount * linesPerThread));
    for (const std::string& line : lines) {
        ASSERT_TRUE(endsWith(line, " " + body) && line.find("[info] ") != std::string::npos) << line;
    }
}

} // namespace
