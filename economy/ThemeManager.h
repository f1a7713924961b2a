#pragma once

#include "core/MyEvent.h"

#include <cstdint>

// The reader's colour theme and font size for the whole app. Every change is
// announced on the event bus and then written to the save document. Main thread only.
class ThemeManager {
public:
    static inline FontSizeLevel chapterFontSizeLevel = FontSizeLevel::MEDIUM;
    static inline ThemeColor themeColor = ThemeColor::BLACK;

    // Takes the saved choice, where one was made; publishes nothing.
    static void Init();

    static ThemeColor getCurrentThemeColor() { return themeColor; }
    static void setCurrentThemeColor(ThemeColor color);
    static FontSizeLevel getCurrentFontSizeLevel() { return chapterFontSizeLevel; }
    static void setCurrentFontSizeLevel(FontSizeLevel level);

    // The font size of chapter texts for the current level.
    static int32_t getChapterFontSize();
};
