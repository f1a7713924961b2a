/*
 * Checks the attribution SDK of the desktop, which appends each event to a file as one line of
 * JSON. The first test sends events through AppflyerManager and the current SDK, the other two
 * call sendEvent directly. They cover the form of a line, the error when the file cannot be
 * written, and the trimming to a size limit. The results are read back from a temporary folder or
 * from the log.
 */
#include "core/IGlobal.h"
#include "engine/core/LogCapture.h"
#include "engine/device/Clock.h"
#include "platform/AppflyerManager.h"
#include "platform/host/SpoolAttributionSdk.h"
#include "tests/engine/device/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

TEST(AppflyerManagerSpoolTest, EachEventIsOneJsonLineInTheSpoolFile) {
    const TempFolder folder;
    const LogCapture log;
    SpoolAttributionSdk sdk(folder / SpoolAttributionSdk::spoolFileName);
    // The current SDK points to a local object, and the identifier and the clock are shared too.
    // All three are put back before the first check, since a failed ASSERT leaves the test at
    // once.
    AttributionSdk::setCurrent(&sdk);
    IGlobal::uuid = "7c0e-uuid";
    // The last three digits are milliseconds and show up as .250Z in the line.
    Clock::setFixedNow(1'705'320'000'250);

    AppflyerManager::Init();
    AppflyerManager::ReadBook(2, 1);
    AppflyerManager::ChangeTheme(3);

    AttributionSdk::setCurrent(nullptr);
    IGlobal::uuid.reset();
    Clock::useSystemNow();
    std::istringstream lines(readBytes(sdk.spoolFile()));
    std::vector<std::string> spooled;
    for (std::string line; std::getline(lines, line);) {
        spooled.push_back(line);
    }
    ASSERT_EQ(spooled.size(), 2u);
    EXPECT_EQ(spooled[0], R"({"time":"2024-01-15T12:00:00.250Z","customer_user_id":"7c0e-uuid",)"
                          R"("event_name":"read_book","parameters":{"book_id":"2","chapter_id":"1"}})");
    // The manager passes numbers on as text, so theme 3 is stored as "3".
    EXPECT_EQ(nlohmann::json::parse(spooled[1])["parameters"], nlohmann::json({{"theme_color", "3"}}));
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

TEST(AppflyerManagerSpoolTest, SpoolThatCannotBeWrittenLogsAnError) {
    const TempFolder folder;
    const LogCapture log;
    SpoolAttributionSdk sdk(folder / "missing-folder" / SpoolAttributionSdk::spoolFileName);

    sdk.sendEvent("read_last", {{"book_id", "2"}});

    EXPECT_TRUE(log.contains(LogLevel::Error, "cannot append the event read_last"));
}

} // namespace

namespace {

// Nothing reads the spool on the desktop: it keeps the newest whole lines below its limit.
TEST(AppflyerManagerSpoolTest, TheSpoolKeepsItsNewestWholeEventsWithinItsLimit) {
    const TempFolder folder;
    const LogCapture log;
    constexpr size_t limit = 2000;
    SpoolAttributionSdk sdk(folder / SpoolAttributionSdk::spoolFileName, limit);
    for (int chapter = 1; chapter <= 300; ++chapter) {
        sdk.sendEvent("read_book", {{"chapter_id", std::to_string(chapter)}});
        // Checked after each event, so the file may not pass the limit even for a moment between
        // two calls.
        ASSERT_LE(std::filesystem::file_size(sdk.spoolFile()), limit) << chapter;
    }
    std::istringstream lines(readBytes(sdk.spoolFile()));
    std::vector<int> chapters;
    for (std::string line; std::getline(lines, line);)
        chapters.push_back(
            std::stoi(nlohmann::json::parse(line)["parameters"]["chapter_id"].get<std::string>()));
    ASSERT_GE(chapters.size(), 5u);
    EXPECT_EQ(chapters.back(), 300);
    // A gap would mean that an event was lost from the middle; trimming may take lines from the
    // front alone. A line cut in half would already have failed to parse.
    for (size_t i = 1; i < chapters.size(); ++i)
        EXPECT_EQ(chapters[i], chapters[i - 1] + 1);
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

} // namespace
