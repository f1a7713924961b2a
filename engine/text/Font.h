#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;
struct FT_LibraryRec_;
struct hb_buffer_t;
struct hb_font_t;
class Font;
class SizedFont;

// An 8-bit coverage bitmap of one glyph at a pixel size, as the renderer puts
// it into its glyph atlas. The bitmap's top-left pixel lies bearingX pixels
// right of the pen and bearingY pixels above the baseline; rows are top-down.
struct RasterGlyph {
    int width = 0;
    int height = 0;
    int bearingX = 0;
    int bearingY = 0;
    float advance = 0;
    std::vector<uint8_t> alpha;
};

// The ink box of a glyph in UI units, relative to the pen on the baseline (y up).
struct GlyphBox {
    float left = 0;
    float bottom = 0;
    float right = 0;
    float top = 0;
};

struct [[nodiscard]] FontLoadResult {
    std::shared_ptr<Font> font;
    std::string error;

    bool ok() const { return font != nullptr; }
};

// A font face read from a file with FreeType. An empty font (no face) stands
// in when no font file exists at all: every glyph has zero size.
//
// Fonts cache what they measure and are meant for the main thread only.
class Font {
public:
    static FontLoadResult load(const std::filesystem::path& file);
    static std::shared_ptr<Font> empty();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool hasFace() const { return m_face != nullptr; }
    // The file the face was read from; empty for the empty font.
    const std::filesystem::path& file() const { return m_file; }
    int unitsPerEm() const { return m_unitsPerEm; }
    bool hasGlyph(char32_t codepoint) const;

    // Metrics at a size in UI units, created on first use and kept.
    const SizedFont& atSize(int size) const;

    // Advance and pair adjustment in font units.
    inline int32_t advanceUnits(char32_t codepoint) const;
    inline int32_t kerningUnits(char32_t left, char32_t right) const;
    // The ink box in font units, relative to the pen (left, bottom, right, top).
    std::array<int32_t, 4> boxUnits(char32_t codepoint) const;

    // The glyph rendered at a size in pixels (the UI size times the canvas scale).
    RasterGlyph rasterize(char32_t codepoint, int pixelSize) const;

private:
    struct GlyphMetrics {
        int32_t advance;
        int32_t box[4];
    };
    static constexpr int16_t kUnknownKerning = INT16_MIN;

    Font() = default;
    const GlyphMetrics& metrics(char32_t codepoint) const;
    GlyphMetrics loadMetrics(char32_t codepoint) const;
    int32_t advanceSlow(char32_t codepoint) const;
    int32_t kerningSlow(char32_t left, char32_t right) const;
    int32_t shapePair(char32_t left, char32_t right) const;

    std::filesystem::path m_file;
    // The face's bytes, which FreeType and the shaper read in place.
    std::string m_bytes;
    // Faces must be closed before their library, which is shared by all fonts.
    std::shared_ptr<FT_LibraryRec_> m_library;
    FT_FaceRec_* m_face = nullptr;
    hb_font_t* m_shaper = nullptr;
    hb_buffer_t* m_buffer = nullptr;
    int m_unitsPerEm = 1000;
    GlyphMetrics m_ascii[128] = {};
    mutable std::vector<int16_t> m_asciiKerning;
    mutable std::unordered_map<char32_t, GlyphMetrics> m_metrics;
    mutable std::unordered_map<uint64_t, int32_t> m_kerning;
    mutable std::map<int, std::unique_ptr<SizedFont>> m_sizes;
    mutable int m_rasterPixelSize = 0;

    friend class SizedFont;
};

// One font at one size in UI units: the metrics and cached advances that
// layout reads in its inner loop. Kerning pairs are cached per font in font
// units and scaled here. Obtained from Font::atSize; it lives as long as its font.
class SizedFont {
public:
    SizedFont(const Font& font, int size);

    int size() const { return m_size; }
    const Font& font() const { return *m_font; }
    // Font units to UI units.
    float scale() const { return m_scale; }
    float ascender() const { return m_ascender; }
    // Negative: the distance below the baseline.
    float descender() const { return m_descender; }
    // Distance between two baselines at a line spacing of 1.
    float lineHeight() const { return m_lineHeight; }

    inline float advance(char32_t codepoint) const;
    // The adjustment (usually negative) between two neighbouring characters.
    inline float kerning(char32_t left, char32_t right) const;
    GlyphBox box(char32_t codepoint) const;

private:
    float advanceSlow(char32_t codepoint) const;

    const Font* m_font;
    int m_size;
    float m_scale;
    float m_ascender;
    float m_descender;
    float m_lineHeight;
    float m_asciiAdvance[128];
};

inline int32_t Font::advanceUnits(char32_t codepoint) const {
    return codepoint < 128 ? m_ascii[codepoint].advance : advanceSlow(codepoint);
}

inline int32_t Font::kerningUnits(char32_t left, char32_t right) const {
    if ((left | right) < 128) {
        int16_t value = m_asciiKerning[left * 128 + right];
        if (value != kUnknownKerning)
            return value;
    }
    return kerningSlow(left, right);
}

inline float SizedFont::advance(char32_t codepoint) const {
    return codepoint < 128 ? m_asciiAdvance[codepoint] : advanceSlow(codepoint);
}

inline float SizedFont::kerning(char32_t left, char32_t right) const {
    return static_cast<float>(m_font->kerningUnits(left, right)) * m_scale;
}
