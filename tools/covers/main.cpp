// velnor-covers: paints the book covers of the catalogue from a cover list.
//
//   velnor-covers COVERS.json FONT_ROOT OUTPUT_DIR [--sheet FILE.png]
//
// Each cover of COVERS.json becomes OUTPUT_DIR/<name>.png; --sheet also writes
// all of them side by side in one picture, to judge them against each other.
// tools/covers/README.md describes the cover list.

#include "tools/covers/Cover.h"

#include <SDL_image.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

// Entries that aren't strings are skipped, and a missing "faces" gives an empty map; either shows
// up later, when a text block asks for a face that isn't there.
std::map<std::string, std::string> readFaces(const nlohmann::json& source) {
    std::map<std::string, std::string> faces;
    if (source.contains("faces") && source["faces"].is_object())
        for (const auto& [name, file] : source["faces"].items())
            if (file.is_string())
                faces[name] = file.get<std::string>();
    return faces;
}

bool writeSheet(const std::vector<std::unique_ptr<Canvas>>& covers, const std::filesystem::path& file) {
    // With no covers there is no size to go by; this counts as success and writes no file.
    if (covers.empty())
        return true;
    // Covers from one painter share a size, so the first sets the layout. Three covers 480 pixels
    // wide get gaps of 40 and a sheet of 3 * 520 + 40 = 1600.
    const int gap = covers.front()->width() / 12;
    const int width = int(covers.size()) * (covers.front()->width() + gap) + gap;
    Canvas sheet(width, covers.front()->height() + 2 * gap);
    if (!sheet.valid())
        return false;
    sheet.fillGradient({0x1E, 0x1E, 0x28}, {0x1E, 0x1E, 0x28});
    for (size_t i = 0; i < covers.size(); ++i)
        sheet.place(*covers[i], gap + int(i) * (covers[i]->width() + gap), gap);
    return sheet.save(file);
}

} // namespace

int main(int argc, char** argv) {
    const bool withSheet = argc == 6 && std::strcmp(argv[4], "--sheet") == 0;
    if (argc != 4 && !withSheet) {
        std::fputs("Usage: velnor-covers COVERS.json FONT_ROOT OUTPUT_DIR [--sheet FILE.png]\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1]);
    // With exceptions turned off, a failed parse returns a discarded value, which is no object. An
    // unreadable file and broken JSON therefore both end in the message below.
    const nlohmann::json source = nlohmann::json::parse(in, nullptr, false);
    if (!source.is_object() || !source.contains("covers") || !source["covers"].is_array()) {
        std::fprintf(stderr, "velnor-covers: %s is not a cover list\n", argv[1]);
        return 1;
    }
    const std::filesystem::path output = argv[3];
    std::error_code error;
    std::filesystem::create_directories(output, error);
    FT_Library library = nullptr;
    if (error || FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "velnor-covers: cannot prepare %s\n", argv[3]);
        return 1;
    }
    bool ok = true;
    {
        // The inner block ends the painter and its pictures before FT_Done_FreeType, since the
        // painter holds the library handle.
        const CoverPainter painter(library, source.value("width", 480), source.value("height", 640), argv[2],
                                   readFaces(source));
        std::vector<std::unique_ptr<Canvas>> painted;
        for (const auto& cover : source["covers"]) {
            // An entry that isn't an object counts as nameless and so never reaches paint, which
            // expects an object.
            const std::string name = cover.is_object() ? cover.value("name", "") : "";
            std::string problem = name.empty() ? "a cover needs a name" : "";
            auto canvas = name.empty() ? nullptr : painter.paint(cover, problem);
            if (!canvas) {
                std::fprintf(stderr, "velnor-covers: cover \"%s\": %s\n", name.c_str(), problem.c_str());
                // A bad cover doesn't stop the run: the others are still painted, and the exit
                // status becomes 1.
                ok = false;
                continue;
            }
            if (!canvas->save(output / (name + ".png"))) {
                std::fprintf(stderr, "velnor-covers: cannot write %s: %s\n",
                             (output / (name + ".png")).c_str(), SDL_GetError());
                ok = false;
            }
            // Kept even if its own file couldn't be written, so the sheet can still show it.
            painted.push_back(std::move(canvas));
        }
        if (withSheet && !writeSheet(painted, argv[5])) {
            std::fprintf(stderr, "velnor-covers: cannot write %s: %s\n", argv[5], SDL_GetError());
            ok = false;
        }
    }
    FT_Done_FreeType(library);
    return ok ? 0 : 1;
}
