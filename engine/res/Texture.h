#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

    // Unique for the life of the process: a renderer's cache key.
    uint64_t id() const { return m_id; }
    uint64_t version() const { return m_version; }

private:
    int m_width;
    int m_height;
    std::vector<uint8_t> m_pixels;
    std::string m_name;
    uint64_t m_id;
    uint64_t m_version = 1;
};
