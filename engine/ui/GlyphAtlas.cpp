/*
 * Rasterises a glyph when it is first asked for and packs it into square texture pages, in rows
 * called shelves. A miss in glyph goes through place, which writes into the page's pixel copy and
 * widens its unflushed area. The texture gets those pixels only in flush, so flush has to run
 * after the glyph calls and before the pages are drawn.
 */
#include "engine/ui/GlyphAtlas.h"

#include "engine/core/Log.h"
#include "engine/res/Texture.h"
#include "engine/text/Font.h"

#include <cassert>
#include <functional>

namespace {
// Empty pixels around every glyph, so that neighbours never bleed into each
// other when a quad is sampled at its very edge.
constexpr int kPadding = 1;
} // namespace

GlyphAtlas& GlyphAtlas::instance() {
    static GlyphAtlas atlas;
    return atlas;
}

GlyphAtlas::GlyphAtlas(int pageSize)
    : m_pageSize(pageSize) {}

GlyphAtlas::~GlyphAtlas() = default;

size_t GlyphAtlas::KeyHash::operator()(const Key& key) const {
    const size_t font = std::hash<const void*>{}(key.font);
    // The size fills the low 16 bits and the codepoint the bits above: 0x41 at size 32 gives
    // 0x410020.
    const uint64_t glyph =
        (static_cast<uint64_t>(key.codepoint) << 16) ^ static_cast<uint64_t>(key.pixelSize);
    return font ^ (std::hash<uint64_t>{}(glyph)*0x9E3779B97F4A7C15ull);
}

const GlyphSlot& GlyphAtlas::glyph(const Font& font, char32_t codepoint, int pixelSize) {
    const Key key{&font, codepoint, pixelSize};
    if (auto it = m_slots.find(key); it != m_slots.end())
        return it->second;
    const RasterGlyph raster = font.rasterize(codepoint, pixelSize);
    GlyphSlot slot;
    // A glyph without pixels takes no room on a page, but its slot is stored too, so it is not
    // rasterised again.
    if (raster.width > 0 && raster.height > 0)
        slot = place(raster.width, raster.height, raster.alpha.data());
    slot.bearingX = raster.bearingX;
    slot.bearingY = raster.bearingY;
    return m_slots.emplace(key, slot).first->second;
}

void GlyphAtlas::flush() {
    const size_t pitch = static_cast<size_t>(m_pageSize) * 4;
    for (auto& page : m_pages) {
        const PixelRect& area = page->unflushed;
        if (area.empty())
            continue;
        // The source starts at the area's first pixel and steps by whole page rows: on a 256 pixel
        // page, area (10, 2) starts at byte 2 * 1024 + 40 = 2088.
        page->texture->writeUnused(area, &page->pixels[area.y * pitch + static_cast<size_t>(area.x) * 4],
                                   pitch);
        page->unflushed = {};
    }
}

GlyphSlot GlyphAtlas::place(int width, int height, const uint8_t* alpha) {
    const int cellWidth = width + kPadding;
    const int cellHeight = height + kPadding;
    // A glyph one pixel smaller than the page still passes: on a 256 pixel page, 255 pixels placed
    // at 1 end exactly at the edge.
    if (cellWidth > m_pageSize || cellHeight > m_pageSize) {
        Debug::LogError("Glyph of " + std::to_string(width) + "x" + std::to_string(height) +
                        " pixels does not fit a glyph atlas page; it is not drawn");
        // The caller stores this empty slot, so the error is logged once for each key.
        return {};
    }
    Page* page = m_pages.empty() ? &addPage() : m_pages.back().get();
    // The shelf has to be changed before the height test below, which needs the new shelfY.
    if (page->shelfX + cellWidth > m_pageSize) {
        page->shelfY += page->shelfHeight;
        page->shelfX = kPadding;
        page->shelfHeight = 0;
    }
    // Only the last page is ever filled; room left on earlier ones stays unused.
    if (page->shelfY + cellHeight > m_pageSize)
        page = &addPage();
    const int x = page->shelfX;
    const int y = page->shelfY;
    for (int row = 0; row < height; ++row) {
        uint8_t* out = &page->pixels[(static_cast<size_t>(y + row) * m_pageSize + x) * 4];
        for (int column = 0; column < width; ++column, out += 4)
            out[3] = alpha[row * width + column];
    }
    page->shelfX += cellWidth;
    page->shelfHeight = std::max(page->shelfHeight, cellHeight);
    // The padding is left out, as it never changes after the page is made.
    page->unflushed = page->unflushed.bounding({x, y, width, height});

    const float size = static_cast<float>(m_pageSize);
    GlyphSlot slot;
    slot.page = page->texture.get();
    slot.uMin = static_cast<float>(x) / size;
    slot.vMin = static_cast<float>(y) / size;
    slot.uMax = static_cast<float>(x + width) / size;
    slot.vMax = static_cast<float>(y + height) / size;
    slot.width = width;
    slot.height = height;
    return slot;
}

GlyphAtlas::Page& GlyphAtlas::addPage() {
    auto page = std::make_unique<Page>();
    // White everywhere: the alpha channel alone carries the glyphs.
    page->pixels.resize(static_cast<size_t>(m_pageSize) * m_pageSize * 4, 255);
    for (size_t i = 3; i < page->pixels.size(); i += 4)
        page->pixels[i] = 0;
    // The texture starts with the blank pixels, so a new page needs no flush until a glyph is
    // placed.
    page->texture = std::make_shared<Texture>(m_pageSize, m_pageSize, page->pixels,
                                              "glyph atlas page " + std::to_string(m_pages.size()));
    page->shelfX = kPadding;
    page->shelfY = kPadding;
    m_pages.push_back(std::move(page));
    return *m_pages.back();
}
