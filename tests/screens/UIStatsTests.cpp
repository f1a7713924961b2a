/*
 * Opens the statistics window through the hall's side menu over a temporary statistics document
 * and compares its texts, calendar shades and book rows with reading entered by hand. The fixture
 * fixes clock and time zone, then makes its own document the current one, so that today, this week
 * and the streak have known values. Reading has to be entered before the window is opened. A
 * second test measures text contrast under three themes, and a last one checks the duration and
 * word formatting without a window.
 */
#include "economy/LocalSaveManager.h"
#include "economy/ReadingStatsFile.h"
#include "economy/ThemeManager.h"
#include "economy/TimeUtil.h"
#include "engine/device/Clock.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "screens/ReaderTheme.h"
#include "screens/UIStats.h"
#include "tests/engine/device/TempFolder.h"
#include "tests/screens/Contrast.h"
#include "tests/screens/UIHallScene.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t minute = 60'000;

// The statistics window opened from the side menu, over a statistics document
// of its own, on a fixed clock: Monday 2027-01-04 at noon, in Berlin.
class UIStatsTest : public UIHallScene {
protected:
    void SetUp() override {
        UIHallScene::SetUp();
        // The zone is set ahead of the wall time that at() converts for the fixed clock.
        ASSERT_TRUE(Clock::setTimeZone("Europe/Berlin"));
        Clock::setFixedNow(at(4, 12));
        DeviceResult<ReadingStatsFile> opened = ReadingStatsFile::open(m_folder / ReadingStatsFile::fileName);
        ASSERT_TRUE(opened.ok());
        m_file.emplace(std::move(opened.value()));
        // A pointer into the optional is handed out, so the document is emplaced first and must
        // not be replaced while it is current.
        ReadingStatsFile::setCurrent(&*m_file);
    }
    void TearDown() override {
        // Withdrawn here because m_file is destroyed after TearDown, and the pointer would then
        // dangle.
        ReadingStatsFile::setCurrent(nullptr);
        // The theme is static state that the contrast test changes, so it is put back for whatever
        // runs next.
        ThemeManager::themeColor = ThemeColor::BLACK;
        Clock::useSystemNow();
        Clock::restoreTimeZone();
        UIHallScene::TearDown();
    }

    // Unix milliseconds of a time of January 2027.
    static int64_t at(int32_t day, int32_t hour) {
        return TimeUtil::unixMillis(
            TimeUtil::fromWallMillis(TimeUtil::wallMillis(LocalDateTime{2027, 1, day, hour})));
    }
    ReadingStats& stats() { return m_file->edit(); }

    void openStats() {
        openHall();
        tap(hall->btn_sidebar.get());
        step(6);
        tap(hall->btn_stats.get());
        window = UIManager::GetWindow<UIStats>();
        ASSERT_TRUE(window) << logText();
        step();
    }
    // A missing node or a node without Text gives "(none)", so a wrong path shows up as a failed
    // comparison instead of a null dereference.
    std::string textOf(std::string_view path) const {
        const Node* node = window->stats_content->find(path);
        return node && node->getComponent<Text>() ? node->getComponent<Text>()->text() : "(none)";
    }

    // Declared before m_file, so the document is destroyed while its folder still exists.
    TempFolder m_folder;
    std::optional<ReadingStatsFile> m_file;
    Ref<UIStats> window;
};

TEST_F(UIStatsTest, ShowsTheDaysWeeksAndAllTimeFiguresStreaksCalendarAndBooks) {
    stats().addTime(1, at(4, 9), at(4, 9) + 25 * minute); // today, Monday
    stats().addWords(1, at(4, 9), 6000);
    stats().addTime(2, at(3, 20), at(3, 20) + 70 * minute); // Sunday, the week before
    stats().addWords(2, at(3, 20), 14000);
    stats().addTime(1, at(2, 20), at(2, 20) + 30 * minute);
    // Two chapters of book 1 are marked read apart from its reading time; they give the "2 of 40"
    // further down.
    LocalSaveManager::saveBookIntArrValue(1, "read", 1);
    LocalSaveManager::saveBookIntArrValue(1, "read", 2);
    openStats();

    EXPECT_EQ(textOf("Periods/today/Value"), "25 min");
    EXPECT_EQ(textOf("Periods/today/Detail"), "6,000 words");
    EXPECT_EQ(textOf("Periods/week/Value"), "25 min") << "the week starts on Monday";
    // 25 + 70 + 30 minutes make 125, or 2.08 hours, cut to one decimal.
    EXPECT_EQ(textOf("Periods/total/Value"), "2.0 h");
    EXPECT_EQ(textOf("Periods/total/Detail"), "20,000 words");
    EXPECT_EQ(textOf("Habits/streak/Value"), "3 days");
    // 20,000 words over the same 125 minutes. The streak of three above comes from the 2nd, 3rd
    // and 4th, one entry on each day.
    EXPECT_EQ(textOf("Habits/pace/Value"), "160 wpm");

    // Twelve weeks up to today: eleven whole ones and this Monday.
    ASSERT_EQ(window->calendar_grid->childCount(), size_t{11 * 7 + 1});
    const auto shade = [&](std::string_view date) {
        return window->calendar_grid->find(date)->getComponent<Image>()->color();
    };
    EXPECT_NE(shade("2027-01-03"), shade("2027-01-01")) << "an hour read against none";
    EXPECT_NE(shade("2027-01-03"), shade("2027-01-04")) << "an hour against 25 minutes";
    // Eleven weeks are 77 days, and 77 days before 4 January 2027 is 19 October 2026.
    EXPECT_TRUE(window->calendar_grid->find("2026-10-19")) << "the first Monday shown";

    // Both books with reading, the first with its two chapters read of forty.
    const Node* first = window->books_list->find("book_1");
    ASSERT_TRUE(first);
    // The 55 minutes are book 1's two sittings, 25 today and 30 on the 2nd; the 70 on the 3rd
    // belong to book 2.
    EXPECT_EQ(first->find("Detail")->getComponent<Text>()->text(), "2 of 40 chapters · 55 min");
    EXPECT_FLOAT_EQ(RectTransform::of(first->find("Bar/Fill"))->anchorMax().x, 2.f / 40);
    EXPECT_TRUE(window->books_list->find("book_2"));
    EXPECT_EQ(log.count(LogLevel::Error), 0) << logText();
}

TEST_F(UIStatsTest, EveryTextIsReadableInEveryTheme) {
    stats().addTime(1, at(4, 9), at(4, 9) + 25 * minute);
    std::string table;
    for (const ThemeColor theme : {ThemeColor::WHITE, ThemeColor::YELLOW, ThemeColor::BLACK}) {
        SCOPED_TRACE(ReaderTheme::name(theme));
        // Set before the window opens, so that it is built under this theme. Both the window and
        // the hall are closed at the end of a pass because openStats() starts from opening the
        // hall again.
        ThemeManager::themeColor = theme;
        openStats();
        std::vector<Measured> measured;
        measureWindow(window->node(), measured, HiddenParts::Skipped);
        // Guards against a contrast check that passes because hardly a text was measured.
        EXPECT_GE(measured.size(), size_t{20});
        checkContrast(measured, ReaderTheme::name(theme) + " ", table);
        UIManager::CloseUI<UIStats>();
        UIManager::CloseUI<UIHall>();
        step();
    }
}

TEST(UIStatsText, DurationsReadNaturally) {
    struct Case {
        int64_t millis;
        const char* full;
        const char* shortForm;
    };
    // Short forms are cut, never rounded up: 65 minutes are 1.08 hours and read "1.0 h", and 9 h
    // 59 min is 9.98 hours but stays "9.9 h". At 34.5 hours the decimal is gone as well. Zero has
    // its own text, distinct from a few seconds, which read as under a minute.
    const Case cases[] = {
        {0, "0 min", "0 min"},
        {20'000, "under a minute", "<1 min"},
        {45 * minute, "45 min", "45 min"},
        {65 * minute, "1 h 05 min", "1.0 h"},
        {9 * 60 * minute + 59 * minute, "9 h 59 min", "9.9 h"},
        {34 * 60 * minute + 30 * minute, "34 h 30 min", "34 h"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UIStats::durationText(c.millis, UIStats::Form::Full), c.full);
        EXPECT_EQ(UIStats::durationText(c.millis, UIStats::Form::Short), c.shortForm);
    }
    EXPECT_EQ(UIStats::wordsText(1), "1 word");
    EXPECT_EQ(UIStats::wordsText(1234567), "1,234,567 words");
}

} // namespace
