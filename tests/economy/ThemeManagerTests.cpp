/*
 * Checks how ThemeManager and the local save stay in step: Init takes a saved choice or the
 * defaults, and a setter changes the manager's value, raises its event and then saves. A restart
 * stands between writing and reading, so the values come from the save and not from memory.
 */
#include "core/MyEvent.h"
#include "tests/economy/EconomyFixture.h"
#include "tests/economy/EventRecorder.h"

namespace {

using ThemeManagerTest = EconomyTest;

TEST_F(ThemeManagerTest, SavedChoiceReplacesTheDefaults) {
    struct Case {
        const char* document;
        FontSizeLevel level;
        int32_t fontSize;
        ThemeColor color;
    };
    // A saved 0 counts as no choice, so it gives the same medium size and black as an empty
    // document.
    const Case cases[] = {
        {"{}", FontSizeLevel::MEDIUM, 52, ThemeColor::BLACK},
        {R"({"setting":{"fontSizeLevel":0,"themeColor":0}})", FontSizeLevel::MEDIUM, 52, ThemeColor::BLACK},
        {R"({"setting":{"fontSizeLevel":1,"themeColor":2}})", FontSizeLevel::SMALL, 47, ThemeColor::YELLOW},
        {R"({"setting":{"fontSizeLevel":3,"themeColor":1}})", FontSizeLevel::LARGE, 57, ThemeColor::WHITE},
        // A level outside the three is kept as it is and gets the medium size.
        {R"({"setting":{"fontSizeLevel":7}})", static_cast<FontSizeLevel>(7), 52, ThemeColor::BLACK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        restartWithDocument(c.document);
        ThemeManager::Init();
        EXPECT_EQ(ThemeManager::getCurrentFontSizeLevel(), c.level);
        EXPECT_EQ(ThemeManager::getChapterFontSize(), c.fontSize);
        EXPECT_EQ(ThemeManager::getCurrentThemeColor(), c.color);
    }
}

TEST_F(ThemeManagerTest, FreshSaveHoldsNoChoiceUntilOneIsMade) {
    ThemeManager::Init();
    // Taking the defaults must not write them, or a default would later read as a choice.
    EXPECT_FALSE(LocalSaveManager::document().contains("setting"));

    ThemeManager::setCurrentFontSizeLevel(FontSizeLevel::LARGE);
    restart();
    ThemeManager::Init();

    EXPECT_EQ(ThemeManager::getChapterFontSize(), 57);
    EXPECT_EQ(ThemeManager::getCurrentThemeColor(), ThemeColor::BLACK);
    EXPECT_FALSE(LocalSaveManager::document()["setting"].contains("themeColor"));
}

TEST_F(ThemeManagerTest, SettersAnnounceBeforeTheySaveEvenWithoutAChange) {
    // Pairs the manager's value with the saved one at the moment of the event. Declared before the
    // recorders whose lambdas use it, so it is destroyed after them.
    std::vector<std::pair<int32_t, int32_t>> seen;
    const EventRecorder fonts(MyEvent::CHANGE_FONT_SIZE, [&](const Args& args) {
        EXPECT_TRUE(args.empty());
        seen.emplace_back(ThemeManager::getChapterFontSize(), LocalSaveManager::getFontSizeLevel());
    });
    const EventRecorder themes(MyEvent::CHANGE_THEME_COLOR, [&](const Args& args) {
        EXPECT_TRUE(args.empty());
        seen.emplace_back(static_cast<int32_t>(ThemeManager::getCurrentThemeColor()),
                          LocalSaveManager::getThemeColor());
    });

    ThemeManager::setCurrentFontSizeLevel(FontSizeLevel::SMALL);
    ThemeManager::setCurrentFontSizeLevel(FontSizeLevel::SMALL);
    ThemeManager::setCurrentThemeColor(ThemeColor::BLACK);

    // {47, 0}: the manager is already small while the save still holds 0. {47, 1}: the same choice
    // raises the event again, with 1 saved by the first call. {3, 0}: black is the default, yet
    // choosing it is announced and then saved.
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{47, 0}, {47, 1}, {3, 0}}));
    EXPECT_EQ(LocalSaveManager::getThemeColor(), 3);
}

} // namespace
