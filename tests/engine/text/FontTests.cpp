/*
 * Checks text widths, glyph bitmaps and the choice of a replacement when a font file cannot be
 * used. Widths from TextLayout are compared with plain sums of advances and with HarfBuzz shaping
 * the same string directly. The fallback tests build their own FontLibrary from a small table of
 * names and paths, and start a LogCapture before it so that the error lines are caught. The other
 * tests use the shared library and need its fonts installed.
 */
#include "engine/core/LogCapture.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/TextLayout.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <harfbuzz/hb.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// shapedWidth opens these files by itself, so they must be the ones the shared library loads for
// "serif" and "sans"; otherwise the two widths would come from different fonts.
const std::filesystem::path kSerif = "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf";
const std::filesystem::path kSans = "/usr/share/fonts/opentype/inter/Inter-Regular.otf";
const std::filesystem::path kMissing = "/nonexistent/velnor/NoSuchFont.ttf";

// Overflow turns wrapping off, so the result is the width of the text on one line and no box width
// has to be set.
float unwrappedWidth(const std::shared_ptr<Font>& font, int size, std::string text) {
    TextSettings settings;
    settings.font = font;
    settings.fontSize = size;
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    return TextLayout(std::move(text), settings).preferredWidth();
}

// The width HarfBuzz gives the whole string with kerning and without
// ligatures, which is what layout from cached pairs must reproduce.
float shapedWidth(const std::filesystem::path& file, int size, const std::string& text) {
    hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    const int upem = static_cast<int>(hb_face_get_upem(face));
    // With the scale equal to the units per em, advances come back in whole font units and nothing
    // is rounded per glyph. Only the sum is scaled: 2000 units at size 52 with 1000 units per em
    // give 104 pixels.
    hb_font_set_scale(font, upem, upem);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.c_str(), -1, 0, -1);
    // Shaping needs a direction and a script, which are guessed from the buffer's contents, so
    // this has to follow adding the text.
    hb_buffer_guess_segment_properties(buffer);
    hb_feature_t features[2];
    hb_feature_from_string("-liga", -1, &features[0]);
    // Contextual alternates can also swap glyphs and change widths, so they are turned off along
    // with the ligatures.
    hb_feature_from_string("-calt", -1, &features[1]);
    hb_shape(font, buffer, features, 2);
    unsigned int count = 0;
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    int64_t total = 0;
    for (unsigned int i = 0; i < count; ++i)
        total += positions[i].x_advance;
    // The positions belong to the buffer, so the sum has to be finished before it is destroyed.
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return static_cast<float>(total) * static_cast<float>(size) / static_cast<float>(upem);
}

TEST(FontTest, KerningPairsAreApplied) {
    const std::shared_ptr<Font> serif = FontLibrary::instance().font("serif");
    ASSERT_EQ(serif->file(), kSerif);
    const SizedFont& sized = serif->atSize(52);
    for (const char* pair : {"AV", "To", "Yo", "Wa"}) {
        SCOPED_TRACE(pair);
        const float plain =
            sized.advance(static_cast<char32_t>(pair[0])) + sized.advance(static_cast<char32_t>(pair[1]));
        // The pair has to be more than a whole pixel narrower than its two advances, so a mere
        // rounding difference does not count as kerning.
        EXPECT_LT(unwrappedWidth(serif, 52, pair), plain - 1.0f);
    }
}

TEST(FontTest, LaidOutWidthMatchesFullShaping) {
    const std::shared_ptr<Font> serif = FontLibrary::instance().font("serif");
    const std::shared_ptr<Font> sans = FontLibrary::instance().font("sans");
    // The second text has curly quotes, an accented letter and a dash, each several bytes long in
    // UTF-8, so pairs must be looked up by character and not by byte.
    const struct {
        const std::shared_ptr<Font>& font;
        const std::filesystem::path& file;
        const char* text;
    } cases[] = {
        {serif, kSerif, "AVATAR: Today, Tom wove a yellow velvet flag."},
        {serif, kSerif, "\xE2\x80\x9CYes,\xE2\x80\x9D said V\xC3\xA9ronique \xE2\x80\x94 Yo\xE2\x80\x99s."},
        {sans, kSans, "AVATAR: Today, Tom wove a yellow velvet flag."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(unwrappedWidth(c.font, 52, c.text), shapedWidth(c.file, 52, c.text), 0.05f);
    }
}

TEST(FontTest, MissingFileFallsBackWithOneErrorLine) {
    LogCapture log;
    FontLibrary library({{"serif", kMissing}, {"sans", kSans}});
    const std::shared_ptr<Font> font = library.font("serif");
    EXPECT_TRUE(font->hasFace());
    EXPECT_EQ(font->file(), kSans);
    // This second lookup comes before the count below, which shows that asking again returns the
    // same font and logs nothing more.
    EXPECT_EQ(library.font("serif"), font);
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(log.contains(LogLevel::Error, "\"serif\" is missing"));
    EXPECT_TRUE(log.contains(LogLevel::Error, kMissing.string()));

    log.clear();
    EXPECT_EQ(library.font("cursive"), font);
    EXPECT_TRUE(log.contains(LogLevel::Error, "Unknown font \"cursive\""));
}

// FreeType's own open of a FIFO waits for a writer for ever.
TEST(FontTest, AFontThatIsNotARegularFileIsRefusedWithoutWaiting) {
    // The process id keeps test runs going on at the same time out of each other's folders.
    // Leftovers under the same name are removed first, since mkfifo fails on a path that exists.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("velnor-font-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "folder.ttf");
    ASSERT_EQ(::mkfifo((folder / "fifo.ttf").c_str(), 0600), 0);
    for (const auto& [name, kind] : {std::pair{"fifo.ttf", "a FIFO"}, std::pair{"folder.ttf", "a folder"}}) {
        SCOPED_TRACE(name);
        // Each case has its own capture and library, so the single error line expected below
        // belongs to this file alone.
        LogCapture log;
        FontLibrary library({{"serif", folder / name}, {"sans", kSans}});
        EXPECT_EQ(library.font("serif")->file(), kSans);
        EXPECT_EQ(log.count(LogLevel::Error), 1);
        EXPECT_TRUE(log.contains(LogLevel::Error, (folder / name).string()));
        EXPECT_TRUE(log.contains(LogLevel::Error, std::string(kind) + ", not a regular file"));
    }
    std::filesystem::remove_all(folder);
}

TEST(FontTest, WithoutAnyFontTextStillLaysOut) {
    LogCapture log;
    FontLibrary library({{"serif", kMissing}, {"sans", "/nonexistent/velnor/Other.otf"}});
    const std::shared_ptr<Font> font = library.font("serif");
    EXPECT_FALSE(font->hasFace());
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(log.contains(LogLevel::Error, "no other font is present"));

    TextSettings settings;
    settings.font = font;
    settings.fontSize = 40;
    settings.width = 100;
    settings.height = 100;
    const TextLayout layout("two words\nand more", settings);
    EXPECT_EQ(layout.lines().size(), 2u);
    // Lines without height all fit into the box, so no character is cut off.
    EXPECT_EQ(layout.visibleCharacterCount(), layout.characterCount());
    EXPECT_EQ(layout.preferredWidth(), 0);
    EXPECT_EQ(layout.preferredHeight(), 0);
    const std::vector<TextVertex> vertices = layout.vertices();
    // Both lines have 9 and 8 characters and the line break is one more: 18 quads of 4 vertices,
    // spaces and line break included.
    ASSERT_EQ(vertices.size(), 4u * 18u);
    for (const TextVertex& v : vertices)
        EXPECT_EQ(v.x, 0);
    EXPECT_TRUE(font->rasterize('A', 32).alpha.empty());
}

TEST(FontTest, RasterizesAtThePixelSize) {
    const std::shared_ptr<Font> serif = FontLibrary::instance().font("serif");
    const RasterGlyph small = serif->rasterize('H', 20);
    const RasterGlyph large = serif->rasterize('H', 40);
    ASSERT_GT(small.height, 0);
    EXPECT_EQ(small.alpha.size(), static_cast<size_t>(small.width * small.height));
    // Heights are whole pixels, and doubling the small one doubles its rounding too: a height of
    // 14.6 rounded up to 15 gives 30, while the large glyph is 29.2 high. Hence the tolerance of
    // 2.
    EXPECT_NEAR(large.height, 2 * small.height, 2);
    EXPECT_NEAR(large.advance, 2 * small.advance, 1.5f);
    // The cap height sits on the baseline: the bitmap's top is its height above it.
    EXPECT_NEAR(large.bearingY, large.height, 1);
    // The stems of a 40 pixel H are wide enough to cover some pixels almost fully, so a faint or
    // empty bitmap fails here.
    EXPECT_GT(*std::max_element(large.alpha.begin(), large.alpha.end()), 200);

    const RasterGlyph space = serif->rasterize(' ', 40);
    EXPECT_TRUE(space.alpha.empty());
    EXPECT_GT(space.advance, 5);
}

} // namespace
