#include "economy/ThemeManager.h"

#include "economy/LocalSaveManager.h"
#include "engine/core/EventBus.h"

void ThemeManager::Init() {
    // 0 means that no choice was saved yet. A level outside the enumeration is
    // taken as it is and gets the medium font size.
    if (const int32_t level = LocalSaveManager::getFontSizeLevel(); level != 0) {
        chapterFontSizeLevel = static_cast<FontSizeLevel>(level);
    }
    if (const int32_t color = LocalSaveManager::getThemeColor(); color != 0) {
        themeColor = static_cast<ThemeColor>(color);
    }
}

void ThemeManager::setCurrentThemeColor(ThemeColor color) {
    themeColor = color;
    EventBus::instance().send(MyEvent::CHANGE_THEME_COLOR);
    LocalSaveManager::saveThemeColor(static_cast<int32_t>(color));
}

void ThemeManager::setCurrentFontSizeLevel(FontSizeLevel level) {
    chapterFontSizeLevel = level;
    EventBus::instance().send(MyEvent::CHANGE_FONT_SIZE);
    LocalSaveManager::saveFontSizeLevel(static_cast<int32_t>(level));
}

int32_t ThemeManager::getChapterFontSize() {
    switch (chapterFontSizeLevel) {
    case FontSizeLevel::SMALL:
        return 47;
    case FontSizeLevel::LARGE:
        return 57;
    case FontSizeLevel::MEDIUM:
        break;
    }
    return 52;
}
