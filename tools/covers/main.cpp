// velnor-covers: draws typographic book covers, the title over a colour field.
//
//   velnor-covers COVERS.json TITLE_FONT NOTE_FONT OUTPUT_DIR
//
// COVERS.json gives the picture size and one entry per cover: name (the file
// OUTPUT_DIR/<name>.png), title, note (a small line at the foot), and the
// colours field, ink and accent as #RRGGBB.

#include <SDL.h>
#include <SDL_image.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

std::optional<Rgb> parseColor(const std::string& text) {
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    unsigned value = 0;
    if (std::sscanf(text.c_str() + 1, "%6x", &value) != 1)
        return std::nullopt;
    return Rgb{uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out += c;
        i += length;
    }
    return out;
}

// An RGBA picture that glyphs and rules are blended into.
class Canvas {
public:
    Canvas(int width, int height, Rgb field)
        : m_surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32)) {
        if (m_surface)
            SDL_FillRect(m_surface, nullptr, SDL_MapRGBA(m_surface->format, field.r, field.g, field.b, 255));
    }
    ~Canvas() { SDL_FreeSurface(m_surface); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool valid() const { return m_surface != nullptr; }
    int width() const { return m_surface->w; }
    int height() const { return m_surface->h; }

    void blend(int x, int y, Rgb ink, uint8_t coverage) {
        if (x < 0 || y < 0 || x >= m_surface->w || y >= m_surface->h || coverage == 0)
            return;
        auto* pixel = static_cast<uint8_t*>(m_surface->pixels) + y * m_surface->pitch + x * 4;
        const auto mix = [coverage](uint8_t under, uint8_t over) {
            return static_cast<uint8_t>((under * (255 - coverage) + over * coverage + 127) / 255);
        };
        pixel[0] = mix(pixel[0], ink.r);
        pixel[1] = mix(pixel[1], ink.g);
        pixel[2] = mix(pixel[2], ink.b);
    }

    void fillRect(int x, int y, int width, int height, Rgb ink) {
        for (int row = y; row < y + height; ++row)
            for (int column = x; column < x + width; ++column)
                blend(column, row, ink, 255);
    }

    bool save(const std::filesystem::path& file) const { return IMG_SavePNG(m_surface, file.c_str()) == 0; }

private:
    SDL_Surface* m_surface;
};

// One font face at one pixel size.
class Face {
public:
    Face(FT_Library library, const std::string& file, int pixelSize) {
        if (FT_New_Face(library, file.c_str(), 0, &m_face) != 0) {
            m_face = nullptr;
            return;
        }
        FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(pixelSize));
    }
    ~Face() {
        if (m_face)
            FT_Done_Face(m_face);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    bool valid() const { return m_face != nullptr; }
    int lineHeight() const { return static_cast<int>(m_face->size->metrics.height >> 6); }
    int ascender() const { return static_cast<int>(m_face->size->metrics.ascender >> 6); }

    int advance(char32_t c) const {
        if (FT_Load_Char(m_face, c, FT_LOAD_DEFAULT) != 0)
            return 0;
        return static_cast<int>(m_face->glyph->advance.x >> 6);
    }
    int width(const std::u32string& text) const {
        int total = 0;
        for (char32_t c : text)
            total += advance(c);
        return total;
    }

    // Draws `text` with its baseline at y, starting at x.
    void draw(Canvas& canvas, const std::u32string& text, int x, int baseline, Rgb ink) const {
        for (char32_t c : text) {
            if (FT_Load_Char(m_face, c, FT_LOAD_RENDER) != 0)
                continue;
            const FT_GlyphSlot glyph = m_face->glyph;
            const FT_Bitmap& bitmap = glyph->bitmap;
            for (unsigned row = 0; row < bitmap.rows; ++row)
                for (unsigned column = 0; column < bitmap.width; ++column)
                    canvas.blend(x + glyph->bitmap_left + static_cast<int>(column),
                                 baseline - glyph->bitmap_top + static_cast<int>(row), ink,
                                 bitmap.buffer[row * bitmap.pitch + column]);
            x += static_cast<int>(glyph->advance.x >> 6);
        }
    }

private:
    FT_Face m_face = nullptr;
};

// Breaks `text` at spaces into lines no wider than `maxWidth` (a single long word stays whole).
std::vector<std::u32string> wrap(const Face& face, const std::u32string& text, int maxWidth) {
    std::vector<std::u32string> lines;
    std::u32string line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(U' ', at);
        if (end == std::u32string::npos)
            end = text.size();
        const std::u32string word = text.substr(at, end - at);
        const std::u32string candidate = line.empty() ? word : line + U" " + word;
        if (!line.empty() && face.width(candidate) > maxWidth) {
            lines.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        at = end + 1;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

bool drawCover(FT_Library library, const nlohmann::json& cover, int width, int height,
               const std::string& titleFont, const std::string& noteFont,
               const std::filesystem::path& output) {
    const auto field = parseColor(cover.value("field", ""));
    const auto ink = parseColor(cover.value("ink", ""));
    const auto accent = parseColor(cover.value("accent", ""));
    const std::string name = cover.value("name", "");
    if (name.empty() || !field || !ink || !accent) {
        std::fprintf(stderr, "velnor-covers: cover \"%s\" needs a name and the colours field, ink, accent\n",
                     name.c_str());
        return false;
    }
    Canvas canvas(width, height, *field);
    Face title(library, titleFont, height / 11);
    Face note(library, noteFont, height / 26);
    if (!canvas.valid() || !title.valid() || !note.valid()) {
        std::fprintf(stderr, "velnor-covers: cannot draw \"%s\": %s\n", name.c_str(), SDL_GetError());
        return false;
    }

    const int margin = width / 10;
    // Rules keep their weight relative to the picture at any size.
    const int frameRule = std::max(2, height / 130);
    const int titleRule = std::max(2, height / 200);
    canvas.fillRect(margin / 2, margin / 2, width - margin, frameRule, *accent);
    canvas.fillRect(margin / 2, height - margin / 2 - frameRule, width - margin, frameRule, *accent);

    const auto lines = wrap(title, decodeUtf8(cover.value("title", "")), width - 2 * margin);
    const int blockHeight = static_cast<int>(lines.size()) * title.lineHeight();
    int baseline = (height * 9 / 20) - blockHeight / 2 + title.ascender();
    for (const auto& line : lines) {
        title.draw(canvas, line, (width - title.width(line)) / 2, baseline, *ink);
        baseline += title.lineHeight();
    }
    const int ruleY = baseline - title.lineHeight() + title.lineHeight() / 2;
    canvas.fillRect(width / 2 - margin, ruleY, 2 * margin, titleRule, *accent);

    const std::u32string foot = decodeUtf8(cover.value("note", ""));
    note.draw(canvas, foot, (width - note.width(foot)) / 2, height - margin - note.lineHeight() / 2, *ink);

    if (!canvas.save(output / (name + ".png"))) {
        std::fprintf(stderr, "velnor-covers: cannot write %s: %s\n", (output / (name + ".png")).c_str(),
                     SDL_GetError());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("Usage: velnor-covers COVERS.json TITLE_FONT NOTE_FONT OUTPUT_DIR\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1]);
    const nlohmann::json source = nlohmann::json::parse(in, nullptr, false);
    if (!source.is_object() || !source.contains("covers") || !source["covers"].is_array()) {
        std::fprintf(stderr, "velnor-covers: %s is not a cover list\n", argv[1]);
        return 1;
    }
    const int width = source.value("width", 300);
    const int height = source.value("height", 400);
    std::error_code error;
    std::filesystem::create_directories(argv[4], error);
    FT_Library library = nullptr;
    if (error || FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "velnor-covers: cannot prepare %s\n", argv[4]);
        return 1;
    }
    bool ok = true;
    for (const auto& cover : source["covers"])
        ok = drawCover(library, cover, width, height, argv[2], argv[3], argv[4]) && ok;
    FT_Done_FreeType(library);
    return ok ? 0 : 1;
}
