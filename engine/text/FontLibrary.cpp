/*
 * Maps names to fonts and opens each file on first need, at most once. A request finds its slot
 * and resolves it: the slot's own font, else another slot's, else an empty one. Whatever comes out
 * is kept in the slot, so later requests for it return the same font without another log line.
 */
#include "engine/text/FontLibrary.h"

#include "engine/core/Log.h"

#include <cassert>

FontLibrary& FontLibrary::instance() {
    static FontLibrary s_library(standardEntries());
    return s_library;
}

std::vector<FontLibrary::Entry> FontLibrary::standardEntries() {
    return {
        {"serif", "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf"},
        {"serif-bold", "/usr/share/fonts/truetype/noto/NotoSerif-Bold.ttf"},
        {"sans", "/usr/share/fonts/opentype/inter/Inter-Regular.otf"},
        {"sans-bold", "/usr/share/fonts/opentype/inter/Inter-Bold.otf"},
        {"sans-semibold", "/usr/share/fonts/opentype/inter/Inter-SemiBold.otf"},
    };
}

FontLibrary::FontLibrary(std::vector<Entry> entries) {
    assert(!entries.empty() && "a font library needs at least one entry");
    for (Entry& entry : entries)
        m_slots.push_back({std::move(entry), nullptr, {}, false, false});
}

// An unknown name gets no slot, so it is logged on every call.
std::shared_ptr<Font> FontLibrary::font(std::string_view name) {
    if (Slot* slot = find(name))
        return resolve(*slot);
    Debug::LogError("Unknown font \"" + std::string(name) + "\"; using \"" + m_slots.front().entry.name +
                    "\" instead");
    return defaultFont();
}

std::shared_ptr<Font> FontLibrary::defaultFont() {
    return resolve(m_slots.front());
}

FontLibrary::Slot* FontLibrary::find(std::string_view name) {
    for (Slot& slot : m_slots)
        if (slot.entry.name == name)
            return &slot;
    return nullptr;
}

std::shared_ptr<Font> FontLibrary::resolve(Slot& slot) {
    if (!slot.font)
        slot.font = tryLoad(slot);
    if (!slot.font) {
        // Marks the font as borrowed, so that fallbackFor passes over this slot and names the
        // font's real owner in its log line.
        slot.substituted = true;
        slot.font = fallbackFor(slot);
    }
    return slot.font;
}

// A missing font is replaced by the first one whose file loads (the default
// first), so one missing file costs one error line and never a crash.
std::shared_ptr<Font> FontLibrary::fallbackFor(const Slot& missing) {
    for (Slot& other : m_slots) {
        if (&other == &missing)
            continue;
        // A font loaded here stays in its own slot; a failure is remembered too, but logged only
        // if that name is requested.
        if (!other.tried)
            other.font = tryLoad(other);
        if (other.font && !other.substituted) {
            Debug::LogError("Font \"" + missing.entry.name + "\" is missing: " + missing.error +
                            "; using \"" + other.entry.name + "\" instead");
            return other.font;
        }
    }
    Debug::LogError("Font \"" + missing.entry.name + "\" is missing: " + missing.error +
                    "; no other font is present, so text is laid out with empty glyphs");
    return Font::empty();
}

std::shared_ptr<Font> FontLibrary::tryLoad(Slot& slot) {
    // Callers come here only while the slot has no font, so an earlier try means a failure; its
    // error text stays for fallbackFor to log.
    if (slot.tried)
        return nullptr;
    slot.tried = true;
    FontLoadResult result = Font::load(slot.entry.file);
    slot.error = std::move(result.error);
    return result.font;
}
