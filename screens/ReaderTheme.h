#pragma once

#include "core/MyEvent.h"

#include <cstdint>
#include <string>

// The one of three per-theme values for `theme`; a theme outside the three is
// shown as the default, black.
template <class T>
const T& pickForTheme(ThemeColor theme, const T& white, const T& yellow, const T& black) {
    switch (theme) {
    case ThemeColor::WHITE:
        return white;
    case ThemeColor::YELLOW:
        return yellow;
    case ThemeColor::BLACK:
        break;
    }
    return black;
}

// What the reader's colour themes paint: colours as 0xRRGGBB, sprites by
// their name in the shared atlas.
struct ReaderTheme {
    uint32_t background;
    uint32_t bottomBackground;
    uint32_t bottomLine;
    // The window title and every row's title and text.
    uint32_t text;
    uint32_t autoUnlockText;
    const char* closeSprite;
    const char* maskSprite;
    const char* chapterSprite;
    const char* themeSprite;
    const char* fontSprite;
    const char* listenSprite;
    const char* autoScrollSprite;
    // The font-size buttons' labels, and the label of the size in use. Each
    // keeps at least 4.5:1 against the bar of its theme.
    uint32_t sizeLabel;
    uint32_t currentSizeLabel;
    // Behind the sentence being read aloud; the text over it keeps at least 4.5:1.
    uint32_t listenHighlight;
    // The progress line at the foot of the text, 4.5:1 at least against the background.
    uint32_t footer;

    // A theme outside the three is shown as the default, black.
    static const ReaderTheme& of(ThemeColor theme);
    // "WHITE", "YELLOW", "BLACK", or the number of any other value.
    static std::string name(ThemeColor theme);
};
