/*
 * Opens a font with FreeType, shapes text with HarfBuzz and draws the glyphs onto a Canvas. Both
 * width and draw go through shape, so measured and drawn lines use the same glyphs and advances.
 * wrapText relies on width to choose breaks. A Face must be valid() before text is shaped with it.
 */
#include "tools/covers/Lettering.h"

#include <algorithm>
#include <hb-ft.h>

Face::Face(FT_Library library, const std::string& file, int pixelSize)
    : m_pixelSize(pixelSize) {
    if (FT_New_Face(library, file.c_str(), 0, &m_face) != 0) {
        m_face = nullptr;
        return;
    }
    // The size must be set first, because HarfBuzz takes its scale from the face when the font is
    // created. A width of 0 means the same as the height.
    FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(pixelSize));
    // The font takes its own reference to the face, which is why the destructor releases both.
    m_font = hb_ft_font_create_referenced(m_face);
}

Face::~Face() {
    if (m_font)
        hb_font_destroy(m_font);
    if (m_face)
        FT_Done_Face(m_face);
}

std::vector<Face::Glyph> Face::shape(const std::string& text) const {
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    // Shaping needs a direction and script; these are derived from the text itself.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(m_font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    std::vector<Glyph> glyphs;
    // After shaping, `codepoint` holds a glyph index and no longer a character. Positions are in
    // 64ths of a pixel: an advance of 1600 is 25 pixels.
    for (unsigned i = 0; i < count; ++i)
        glyphs.push_back({infos[i].codepoint, positions[i].x_offset / 64.0, positions[i].y_offset / 64.0,
                          positions[i].x_advance / 64.0});
    hb_buffer_destroy(buffer);
    return glyphs;
}

double Face::width(const std::string& text, double tracking) const {
    const auto glyphs = shape(text);
    double total = 0;
    for (const Glyph& glyph : glyphs)
        total += glyph.advance;
    // Tracking goes between glyphs only: five glyphs at 2 pixels add 8. The empty case is split
    // off because size() - 1 would wrap round.
    return glyphs.empty() ? 0 : total + tracking * double(glyphs.size() - 1);
}

void Face::draw(Canvas& canvas, const std::string& text, double x, int baseline, double tracking,
                Rgb ink) const {
    for (const Glyph& glyph : shape(text)) {
        // A glyph that fails to load leaves a gap, since the pen still advances below.
        if (FT_Load_Glyph(m_face, glyph.index, FT_LOAD_RENDER) == 0) {
            const FT_GlyphSlot slot = m_face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            const int left = int(x + glyph.x + 0.5) + slot->bitmap_left;
            // Font heights grow upwards and rows downwards, hence the subtractions: baseline 100
            // and bitmap_top 30 start at row 70.
            const int top = baseline - int(glyph.y) - slot->bitmap_top;
            for (unsigned row = 0; row < bitmap.rows; ++row)
                for (unsigned column = 0; column < bitmap.width; ++column)
                    canvas.blend(left + int(column), top + int(row), ink,
                                 bitmap.buffer[row * bitmap.pitch + column] / 255.0f);
        }
        x += glyph.advance + tracking;
    }
}

std::vector<std::string> wrapText(const Face& face, const std::string& text, double maxWidth,
                                  double tracking) {
    std::vector<std::string> lines;
    if (text.find('\n') != std::string::npos) {
        // With `<=`, a closing line feed yields a last empty line, and blank lines in between are
        // kept. `maxWidth` plays no part here.
        for (size_t start = 0; start <= text.size();) {
            const size_t end = std::min(text.find('\n', start), text.size());
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
    std::string line;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, end - at);
        const std::string candidate = line.empty() ? word : line + " " + word;
        // The whole candidate is measured, not the word alone, so that kerning and the space
        // count. An empty line accepts its first word however wide.
        if (!line.empty() && face.width(candidate, tracking) > maxWidth) {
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
