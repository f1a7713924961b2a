#pragma once

#include "engine/res/Texture.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class Font;

// Where one rasterised glyph lies in the atlas, and how to place it: its
// bitmap's top-left pixel is bearingX pixels right of the pen and bearingY
// pixels above the baseline. A glyph without ink has no page.
struct GlyphSlot {
    const Texture* page = nullptr;
    float uMin = 0;
    float vMin = 0;
    float uMax = 0;
    float vMax = 0;
    int width = 0;
    int height = 0;
    int bearingX = 0;
    int bearingY = 0;
};

// Glyph bitmaps from FreeType at the pixel sizes they are drawn at, packed
// into pages of white pixels whose alpha is the glyph's coverage, so that a
// vertex colour tints them. Pages are Textures that a renderer uploads; new
// glyphs reach them at flush(), into space nothing was drawn from, so that a
// renderer uploads only them and keeps what it drew with the page before.
class GlyphAtlas {
public:
    static GlyphAtlas& instance();

    explicit GlyphAtlas(int pageSize = 1024);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The glyph at a pixel size, rasterised on first use. The reference stays
    // valid for the atlas's life. Fonts must outlive the atlas's use of them.
    const GlyphSlot& glyph(const Font& font, char32_t codepoint, int pixelSize);

    // Copies glyphs added since the last flush into the page textures.
    void flush();

    size_t pageCount() const { return m_pages.size(); }
    size_t glyphCount() const { return m_slots.size(); }

private:
    struct Key {
        const Font* font;
        char32_t codepoint;
        int pixelSize;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    struct Page {
        std::vector<uint8_t> pixels;
        std::shared_ptr<Texture> texture;
        int shelfX = 0;
        int shelfY = 0;
        int shelfHeight = 0;
        // Where glyphs were placed since the last flush.
        PixelRect unflushed;
    };

    GlyphSlot place(int width, int height, const uint8_t* alpha);
    Page& addPage();

    int m_pageSize;
    std::vector<std::unique_ptr<Page>> m_pages;
    std::unordered_map<Key, GlyphSlot, KeyHash> m_slots;
};
