#pragma once

#include "engine/text/Font.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Named fonts. The process-wide library knows "serif" (chapter text),
// "sans" (interface), their bold variants "serif-bold" and "sans-bold", and
// "sans-semibold" for titles.
// A name whose file is missing falls back to a font that is present, with one
// error line; when no file exists at all, the empty font is used. Like the
// fonts it hands out, a library is used from the main thread only.
class FontLibrary {
public:
    struct Entry {
        std::string name;
        std::filesystem::path file;
    };

    static FontLibrary& instance();
    static std::vector<Entry> standardEntries();

    // The first entry is the default: unknown names get it, and it is the
    // first choice when another entry's file is missing.
    explicit FontLibrary(std::vector<Entry> entries);

    // Loads the font on first use. Never null.
    std::shared_ptr<Font> font(std::string_view name);
    std::shared_ptr<Font> defaultFont();

private:
    struct Slot {
        Entry entry;
        std::shared_ptr<Font> font;
        std::string error;
        bool tried = false;
        // The font is another entry's, standing in for a missing file.
        bool substituted = false;
    };

    Slot* find(std::string_view name);
    std::shared_ptr<Font> resolve(Slot& slot);
    std::shared_ptr<Font> fallbackFor(const Slot& missing);
    std::shared_ptr<Font> tryLoad(Slot& slot);

    std::vector<Slot> m_slots;
};
