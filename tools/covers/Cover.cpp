/*
 * Turns one JSON cover entry into a picture. paint reads the palette first, because the later
 * steps look their colours up in it, then lays down the field, the shapes in list order, the title
 * and an optional note, each over what is already there. The first step that fails puts its reason
 * in `problem` and ends the cover. Positions and sizes are design units that scale() turns into
 * pixels from the width alone: a picture 480 pixels wide has 1.6 pixels per unit, down as well as
 * across.
 */
#include "tools/covers/Cover.h"

#include "tools/covers/Lettering.h"
#include "tools/covers/Shapes.h"

#include <algorithm>
#include <cctype>

struct CoverPainter::Palette {
    std::map<std::string, Rgb> named;

    // A colour as "#RRGGBB" or by its name in the cover's palette.
    std::optional<Rgb> find(const nlohmann::json& value) const {
        // A missing colour arrives here as JSON null and ends as "nothing", so callers need no
        // separate test for it.
        if (!value.is_string())
            return std::nullopt;
        const std::string& text = value.get_ref<const std::string&>();
        // Names are tried before the hex form; a name not in the palette falls through to
        // parseColor, which rejects text without a leading "#".
        if (const auto found = named.find(text); found != named.end())
            return found->second;
        return parseColor(text);
    }
};

// The library handle is borrowed: letter opens faces on it, so it must stay alive for as long as
// paint may be called.
CoverPainter::CoverPainter(FT_Library library, int width, int height, std::filesystem::path fontRoot,
                           std::map<std::string, std::string> faces)
    : m_library(library)
    , m_width(width)
    , m_height(height)
    , m_fontRoot(std::move(fontRoot))
    , m_faces(std::move(faces)) {}

std::unique_ptr<Canvas> CoverPainter::paint(const nlohmann::json& cover, std::string& problem) const {
    Palette palette;
    if (cover.contains("palette")) {
        if (!cover["palette"].is_object()) {
            problem = "\"palette\" must map names to colours";
            return nullptr;
        }
        for (const auto& [name, value] : cover["palette"].items()) {
            // Parsed directly and not through find, so one palette entry can't refer to another by
            // name.
            const auto colour = value.is_string() ? parseColor(value.get<std::string>()) : std::nullopt;
            if (!colour) {
                problem = "the palette colour \"" + name + "\" is not #RRGGBB";
                return nullptr;
            }
            palette.named[name] = *colour;
        }
    }
    auto canvas = std::make_unique<Canvas>(m_width, m_height);
    // Checked before any drawing, since every drawing call reads the surface.
    if (!canvas->valid()) {
        problem = std::string("no picture: ") + SDL_GetError();
        return nullptr;
    }
    if (!cover.contains("title") || !cover["title"].is_object()) {
        problem = "a cover needs a \"title\" block";
        return nullptr;
    }
    // The chain stops at the first failure, which keeps that step's `problem`. A missing field
    // becomes null, which paintField refuses, so the field is required; missing shapes become an
    // empty list, which passes.
    if (!paintField(*canvas, cover.value("field", nlohmann::json()), palette, problem) ||
        !paintShapes(*canvas, cover.value("shapes", nlohmann::json::array()), palette, problem) ||
        !letter(*canvas, cover["title"], palette, problem) ||
        (cover.contains("note") && !letter(*canvas, cover["note"], palette, problem)))
        return nullptr;
    return canvas;
}

bool CoverPainter::paintField(Canvas& canvas, const nlohmann::json& field, const Palette& palette,
                              std::string& problem) const {
    // An array of any other length is handed to find whole, which refuses it, so it ends in the
    // same message as a bad colour.
    const bool gradient = field.is_array() && field.size() == 2;
    const auto top = palette.find(gradient ? field[0] : field);
    // A single colour serves as both ends, which makes the gradient flat.
    const auto bottom = gradient ? palette.find(field[1]) : top;
    if (!top || !bottom) {
        problem = "\"field\" must be a colour or [top colour, bottom colour]";
        return false;
    }
    canvas.fillGradient(*top, *bottom);
    return true;
}

bool CoverPainter::paintShapes(Canvas& canvas, const nlohmann::json& shapes, const Palette& palette,
                               std::string& problem) const {
    if (!shapes.is_array()) {
        problem = "\"shapes\" must be a list";
        return false;
    }
    for (size_t i = 0; i < shapes.size(); ++i) {
        const auto shape = readShape(shapes[i], scale(), problem);
        // Looked up only once the shape was read: readShape has then proved the entry an object,
        // which value() needs, and its own `problem` isn't overwritten below.
        const auto colour = shape ? palette.find(shapes[i].value("colour", nlohmann::json())) : std::nullopt;
        if (shape && !colour)
            problem = "it needs a \"colour\"";
        if (!shape || !colour) {
            // Counts from 1 for the reader: the second entry reports "shape 2: ...".
            problem = "shape " + std::to_string(i + 1) + ": " + problem;
            return false;
        }
        canvas.paint(shape->box, shape->coverage, *colour, shapes[i].value("opacity", 1.0f));
    }
    return true;
}

// Sets a block of text: {"text", "face", "size", "baseline" (of the first line) or "bottom" (of the
// last), "x", "width", "align", "colour", "upper", "tracking" (in ems), "leading" (in sizes)}. A line
// too wide for the block makes the whole block smaller until it fits.
bool CoverPainter::letter(Canvas& canvas, const nlohmann::json& block, const Palette& palette,
                          std::string& problem) const {
    const auto colour = palette.find(block.value("colour", nlohmann::json()));
    const auto face = m_faces.find(block.value("face", ""));
    std::string text = block.value("text", "");
    if (!colour || face == m_faces.end() || text.empty()) {
        problem = "a text block needs \"text\", a \"colour\" and a \"face\" from \"faces\"";
        return false;
    }
    // Works byte by byte. In the default C locale only ASCII letters change, so the bytes of
    // longer UTF-8 characters pass through intact.
    if (block.value("upper", false))
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return std::toupper(c); });
    const double left = block.value("x", 24.0) * scale();
    // By default the right margin equals the left one: x 24 leaves 300 - 48 = 252 units.
    const double width = block.value("width", 300.0 - 2 * block.value("x", 24.0)) * scale();
    const double tracking = block.value("tracking", 0.0);
    const double leading = block.value("leading", 1.15);
    const std::string align = block.value("align", "center");

    // Integer division makes each step at least one pixel smaller, so the loop ends: 48 goes to
    // 46, 44, 42. The text is wrapped and measured afresh at each size, because tracking and glyph
    // widths change with it.
    for (int size = std::max(8, int(block.value("size", 30.0) * scale() + 0.5));; size = size * 24 / 25) {
        const Face lettering(m_library, (m_fontRoot / face->second).string(), size);
        if (!lettering.valid()) {
            problem = "cannot read the face " + (m_fontRoot / face->second).string();
            return false;
        }
        const auto lines = wrapText(lettering, text, width, tracking * size);
        const bool fits = std::all_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return lettering.width(line, tracking * size) <= width;
        });
        // Size 8 is the floor, as 8 * 24 / 25 is 7; a line still too wide there is drawn anyway.
        if (!fits && size * 24 / 25 >= 8)
            continue;
        const double step = leading * size;
        // "bottom" wins over "baseline" and counts back from the last line: at size 48 and leading
        // 1.15 a step is 55.2 pixels, so three lines start 110.4 above it.
        double baseline = block.contains("bottom")
                              ? block.value("bottom", 0.0) * scale() - step * double(lines.size() - 1)
                              : block.value("baseline", 60.0) * scale();
        for (const std::string& line : lines) {
            const double lineWidth = lettering.width(line, tracking * size);
            // Any value other than "left" or "right" centres the line.
            const double x = align == "left"    ? left
                             : align == "right" ? left + width - lineWidth
                                                : left + (width - lineWidth) / 2;
            // Only the drawn position is rounded; `baseline` keeps its fraction, so rounding
            // errors don't add up from line to line.
            lettering.draw(canvas, line, x, int(baseline + 0.5), tracking * size, *colour);
            baseline += step;
        }
        return true;
    }
}
