#pragma once

#include "tools/covers/Canvas.h"

#include <filesystem>
#include <freetype/freetype.h>
#include <ft2build.h>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

// Paints covers from their entries in the cover list (see tools/covers/README.md).
class CoverPainter {
public:
    // `faces` names font files below `fontRoot`.
    CoverPainter(FT_Library library, int width, int height, std::filesystem::path fontRoot,
                 std::map<std::string, std::string> faces);

    // The picture of one cover; nothing, with the reason in `problem`, when the entry is not sound.
    std::unique_ptr<Canvas> paint(const nlohmann::json& cover, std::string& problem) const;

    // Pixels per design unit: a picture is 300 units wide.
    double scale() const { return m_width / 300.0; }

private:
    struct Palette;
    bool paintField(Canvas& canvas, const nlohmann::json& field, const Palette& palette,
                    std::string& problem) const;
    bool paintShapes(Canvas& canvas, const nlohmann::json& shapes, const Palette& palette,
                     std::string& problem) const;
    bool letter(Canvas& canvas, const nlohmann::json& block, const Palette& palette,
                std::string& problem) const;

    FT_Library m_library;
    int m_width;
    int m_height;
    std::filesystem::path m_fontRoot;
    std::map<std::string, std::string> m_faces;
};
