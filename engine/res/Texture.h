#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A rectangle of texture pixels; x and y are the top-left corner, y down.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    // The least rectangle holding both; an empty one adds nothing.
    PixelRect bounding(const PixelRect& other) const;
    bool operator==(const PixelRect&) const = default;
};

// A picture of RGBA pixels, 8 bits per channel, straight (not premultiplied)
// alpha, rows from the top down. Shared by sprites, atlases and raw images.
class Texture {
public:
    // `pixels` holds width * height * 4 bytes.
    Texture(int width, int height, std::vector<uint8_t> pixels, std::string name = {});
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::string& name() const { return m_name; }
    const std::vector<uint8_t>& pixels() const { return m_pixels; }

    // Replaces the pixels (same size) and bumps the version, so that a renderer
    // that uploaded the texture uploads it again.
    void setPixels(std::vector<uint8_t> pixels);
    // Copies `area` from `source`, whose rows are `pitch` bytes apart and
    // which points at the area's top-left pixel. Every pixel that anything has
    // been drawn from must keep its value (a glyph added to an atlas fills
    // space that was empty): the version is bumped, but what was drawn from
    // the texture before still shows it as it is, and a renderer uploads only
    // the part written.
    void writeUnused(const PixelRect& area, const uint8_t* source, size_t pitch);

    // Unique for the life of the process: a renderer's cache key.
    uint64_t id() const { return m_id; }
    uint64_t version() const { return m_version; }
    // The oldest version whose pixels, where anything was drawn from them,
    // every later version keeps: the last one setPixels made.
    uint64_t keptSince() const { return m_keptSince; }
    // The part that may differ from what `version` held: all of the texture
    // when too many writes were made since.
    PixelRect changedSince(uint64_t version) const;

private:
    struct Write {
        uint64_t version;
        PixelRect area;
    };

    int m_width;
    int m_height;
    std::vector<uint8_t> m_pixels;
    std::string m_name;
    uint64_t m_id;
    uint64_t m_version = 1;
    uint64_t m_keptSince = 1;
    // The writes after m_writesFrom, oldest first.
    std::vector<Write> m_writes;
    uint64_t m_writesFrom = 1;
};
