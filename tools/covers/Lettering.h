#pragma once

#include "tools/covers/Canvas.h"

#include <freetype/freetype.h>
#include <ft2build.h>
#include <hb.h>
#include <string>
#include <vector>

// One font face at one pixel size, shaped with HarfBuzz so that kerning and
// the face's own spacing apply.
class Face {
public:
    Face(FT_Library library, const std::string& file, int pixelSize);
    ~Face();
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    bool valid() const { return m_font != nullptr; }
    int pixelSize() const { return m_pixelSize; }

    // The advance of `text` in pixels, with `tracking` pixels added between characters.
    double width(const std::string& text, double tracking) const;
    // Draws `text` with its baseline at `baseline`, starting at x.
    void draw(Canvas& canvas, const std::string& text, double x, int baseline, double tracking,
              Rgb ink) const;

private:
    struct Glyph {
        unsigned index;
        double x, y, advance;
    };
    std::vector<Glyph> shape(const std::string& text) const;

    FT_Face m_face = nullptr;
    hb_font_t* m_font = nullptr;
    int m_pixelSize = 0;
};

// The lines of `text`: its own lines when it holds line feeds (the designer
// chose the breaks), else its words filled into lines no wider than
// `maxWidth` (a single long word stays whole).
std::vector<std::string> wrapText(const Face& face, const std::string& text, double maxWidth,
                                  double tracking);
