/*
 * Measures and renders glyphs of one font file, using FreeType for metrics and bitmaps and
 * HarfBuzz for pair kerning. Loading fills the ASCII metrics at once; other characters, kerning
 * pairs and sizes are worked out on first request and kept in mutable caches behind const methods.
 * The caches hold font units, and SizedFont turns them into UI units with a single factor.
 * Measuring and rendering share the face's one glyph slot, and shaping reuses one buffer, so calls
 * must not overlap.
 */
#include "engine/text/Font.h"

#include "engine/device/DurableFile.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <freetype/freetype.h>
#include <ft2build.h>
#include <harfbuzz/hb.h>

namespace {

// Each font keeps a copy of this pointer, so FreeType shuts down only after the static and the
// last font have let go.
std::shared_ptr<FT_LibraryRec_> freeTypeLibrary() {
    static std::shared_ptr<FT_LibraryRec_> s_library = [] {
        FT_Library library = nullptr;
        FT_Error error = FT_Init_FreeType(&library);
        assert(error == 0 && "FreeType could not start");
        (void)error;
        return std::shared_ptr<FT_LibraryRec_>(library, [](FT_Library lib) { FT_Done_FreeType(lib); });
    }();
    return s_library;
}

// FreeType returns null here when it was built without error texts; the number is then reported
// instead.
std::string freeTypeError(FT_Error error) {
    const char* text = FT_Error_String(error);
    return text ? text : "FreeType error " + std::to_string(error);
}

// Control characters take no room; a tab is as wide as a space.
bool isControl(char32_t codepoint) {
    return codepoint < 0x20 || codepoint == 0x7F;
}

// Order matters: 'A' (0x41) before 'V' (0x56) gives 0x4100000056, while the reverse pair gets
// another key.
uint64_t pairKey(char32_t left, char32_t right) {
    return (static_cast<uint64_t>(left) << 32) | right;
}

// Ligatures would merge a pair into one glyph and hide its kerning.
const hb_feature_t kPairFeatures[] = {
    {HB_TAG('k', 'e', 'r', 'n'), 1, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('d', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('c', 'a', 'l', 't'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
};

// Far above any font the app ships (a full CJK face is some 20 MB).
constexpr size_t kFontReadLimit = 64 * 1024 * 1024;

} // namespace

// At size 20 and 1000 units per em the scale is 0.02, so an advance of 500 units becomes 10. The
// font's ASCII metrics must be filled before this runs, because they are copied here.
SizedFont::SizedFont(const Font& font, int size)
    : m_font(&font)
    , m_size(size)
    , m_scale(static_cast<float>(size) / static_cast<float>(font.unitsPerEm())) {
    if (font.m_face) {
        m_ascender = static_cast<float>(font.m_face->ascender) * m_scale;
        m_descender = static_cast<float>(font.m_face->descender) * m_scale;
        m_lineHeight = static_cast<float>(font.m_face->height) * m_scale;
    } else {
        m_ascender = m_descender = m_lineHeight = 0;
    }
    // Scaling these once leaves the inline advance() with a plain table read for ASCII.
    for (char32_t c = 0; c < 128; ++c)
        m_asciiAdvance[c] = static_cast<float>(font.m_ascii[c].advance) * m_scale;
}

float SizedFont::advanceSlow(char32_t codepoint) const {
    return static_cast<float>(m_font->advanceSlow(codepoint)) * m_scale;
}

GlyphBox SizedFont::box(char32_t codepoint) const {
    const std::array<int32_t, 4> units = m_font->boxUnits(codepoint);
    return {static_cast<float>(units[0]) * m_scale, static_cast<float>(units[1]) * m_scale,
            static_cast<float>(units[2]) * m_scale, static_cast<float>(units[3]) * m_scale};
}

// On failure the result has a null font and a message; the half-built font is released by its
// destructor, which skips whatever was not yet created.
FontLoadResult Font::load(const std::filesystem::path& file) {
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<Font> font(new Font());
    font->m_file = file;
    font->m_library = freeTypeLibrary();
    // Read like every other file, so that a FIFO or a device in a font's place
    // is refused instead of blocking FreeType's own open.
    DeviceResult<std::optional<std::string>> bytes = DurableFile::read(file, kFontReadLimit);
    if (!bytes.ok())
        return {nullptr, bytes.error().message};
    // A missing file is a successful read without a value, so it needs its own message.
    if (!bytes.value())
        return {nullptr, "cannot open font " + file.string() + ": it does not exist"};
    // FreeType and HarfBuzz both read the face from these bytes for the font's lifetime.
    font->m_bytes = std::move(*bytes.value());
    // Taken after the move, since moving a string may change its address. The bytes must not be
    // modified from here on.
    const auto* data = reinterpret_cast<const FT_Byte*>(font->m_bytes.data());
    FT_Face face = nullptr;
    if (FT_Error error = FT_New_Memory_Face(font->m_library.get(), data,
                                            static_cast<FT_Long>(font->m_bytes.size()), 0, &face))
        return {nullptr, "cannot open font " + file.string() + ": " + freeTypeError(error)};
    if (!FT_IS_SCALABLE(face)) {
        // The face is not yet in m_face, so the destructor would not close it.
        FT_Done_Face(face);
        return {nullptr, "font " + file.string() + " is not scalable"};
    }
    font->m_face = face;
    // SizedFont divides by this value, so it must not be zero.
    font->m_unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 1000;

    // Read-only mode with no destroy callback leaves ownership of the bytes with m_bytes.
    hb_blob_t* blob = hb_blob_create(font->m_bytes.data(), static_cast<unsigned>(font->m_bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* shaperFace = hb_face_create(blob, 0);
    font->m_shaper = hb_font_create(shaperFace);
    // With the scale equal to the em, HarfBuzz answers in font units, the same units as the
    // unscaled FreeType metrics.
    hb_font_set_scale(font->m_shaper, font->m_unitsPerEm, font->m_unitsPerEm);
    // The shaper holds its own reference to the face, and the face to the blob, so destroying the
    // shaper later frees all three.
    hb_face_destroy(shaperFace);
    hb_blob_destroy(blob);
    font->m_buffer = hb_buffer_create();

    // Needs m_face to be set; without it loadMetrics returns zeros.
    for (char32_t c = 0; c < 128; ++c)
        font->m_ascii[c] = font->loadMetrics(c);
    font->m_asciiKerning.assign(128 * 128, kUnknownKerning);
    return {font, {}};
}

std::shared_ptr<Font> Font::empty() {
    std::shared_ptr<Font> font(new Font());
    // Zero rather than kUnknownKerning, so ASCII pairs are answered without the slow path.
    font->m_asciiKerning.assign(128 * 128, 0);
    return font;
}

// Members are released after this body, so the bytes and the library still exist while the shaper
// and the face are closed.
Font::~Font() {
    if (m_buffer)
        hb_buffer_destroy(m_buffer);
    if (m_shaper)
        hb_font_destroy(m_shaper);
    if (m_face)
        FT_Done_Face(m_face);
}

bool Font::hasGlyph(char32_t codepoint) const {
    // Index 0 is the face's glyph for missing characters.
    return m_face && FT_Get_Char_Index(m_face, codepoint) != 0;
}

const SizedFont& Font::atSize(int size) const {
    // A size below zero is bad outside data; it lays out as nothing.
    size = std::max(size, 0);
    auto found = m_sizes.find(size);
    // Entries are not erased, so the returned reference holds for the font's lifetime.
    if (found == m_sizes.end())
        found = m_sizes.emplace(size, std::make_unique<SizedFont>(*this, size)).first;
    return *found->second;
}

std::array<int32_t, 4> Font::boxUnits(char32_t codepoint) const {
    const GlyphMetrics& glyph = metrics(codepoint);
    return {glyph.box[0], glyph.box[1], glyph.box[2], glyph.box[3]};
}

const Font::GlyphMetrics& Font::metrics(char32_t codepoint) const {
    if (codepoint < 128)
        return m_ascii[codepoint];
    auto found = m_metrics.find(codepoint);
    // A failed load is cached as zeros too and is not tried again. References into an
    // unordered_map survive later insertions.
    if (found == m_metrics.end())
        found = m_metrics.emplace(codepoint, loadMetrics(codepoint)).first;
    return found->second;
}

Font::GlyphMetrics Font::loadMetrics(char32_t codepoint) const {
    // Must precede the control check, which would give a tab no width.
    if (codepoint == '\t')
        return {loadMetrics(' ').advance, {0, 0, 0, 0}};
    GlyphMetrics glyph{};
    if (!m_face || isControl(codepoint))
        return glyph;
    const FT_UInt index = FT_Get_Char_Index(m_face, codepoint);
    // Unscaled loading keeps these numbers independent of the pixel size that rasterize sets on
    // the same face.
    if (FT_Load_Glyph(m_face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return glyph;
    const FT_Glyph_Metrics& m = m_face->glyph->metrics;
    const auto left = static_cast<int32_t>(m.horiBearingX);
    const auto top = static_cast<int32_t>(m.horiBearingY);
    glyph.advance = static_cast<int32_t>(m.horiAdvance);
    glyph.box[0] = left;
    // With y pointing up, a top of 500 and a height of 700 put the bottom at -200.
    glyph.box[1] = top - static_cast<int32_t>(m.height);
    glyph.box[2] = left + static_cast<int32_t>(m.width);
    glyph.box[3] = top;
    return glyph;
}

int32_t Font::advanceSlow(char32_t codepoint) const {
    return metrics(codepoint).advance;
}

int32_t Font::kerningSlow(char32_t left, char32_t right) const {
    // The combined value is below 128 only when both characters are.
    if ((left | right) < 128) {
        int32_t value = shapePair(left, right);
        // The lower bound is -32767 because -32768 is kUnknownKerning and would make the pair look
        // unmeasured.
        m_asciiKerning[left * 128 + right] = static_cast<int16_t>(std::clamp<int32_t>(value, -32767, 32767));
        return value;
    }
    const uint64_t key = pairKey(left, right);
    auto found = m_kerning.find(key);
    if (found == m_kerning.end())
        found = m_kerning.emplace(key, shapePair(left, right)).first;
    return found->second;
}

// The pair's adjustment is what shaping the two characters alone adds to the
// first glyph's advance. Shaping a pair is slow, so every pair is shaped once.
int32_t Font::shapePair(char32_t left, char32_t right) const {
    if (!m_shaper || isControl(left) || isControl(right))
        return 0;
    hb_codepoint_t first = 0;
    hb_codepoint_t second = 0;
    if (!hb_font_get_nominal_glyph(m_shaper, left, &first) ||
        !hb_font_get_nominal_glyph(m_shaper, right, &second))
        return 0;
    hb_buffer_clear_contents(m_buffer);
    const uint32_t pair[2] = {left, right};
    hb_buffer_add_utf32(m_buffer, pair, 2, 0, 2);
    // Clearing the buffer also resets these properties, so they are set again for each pair.
    hb_buffer_set_direction(m_buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(m_buffer, HB_SCRIPT_LATIN);
    hb_buffer_set_language(m_buffer, hb_language_from_string("en", -1));
    hb_shape(m_shaper, m_buffer, kPairFeatures, std::size(kPairFeatures));
    unsigned int count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(m_buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(m_buffer, nullptr);
    // Any other glyph count or first glyph means a substitution took place, and the advance
    // difference would not be kerning.
    if (count != 2 || infos[0].codepoint != first)
        return 0;
    // A glyph 700 units wide that is shaped to 620 gives -80.
    return positions[0].x_advance - hb_font_get_glyph_h_advance(m_shaper, first);
}

RasterGlyph Font::rasterize(char32_t codepoint, int pixelSize) const {
    RasterGlyph glyph;
    if (!m_face || pixelSize <= 0 || isControl(codepoint))
        return glyph;
    // The size is remembered only after FreeType accepts it, so a refused size is tried again next
    // time.
    if (pixelSize != m_rasterPixelSize) {
        if (FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
            return glyph;
        m_rasterPixelSize = pixelSize;
    }
    FT_UInt index = FT_Get_Char_Index(m_face, codepoint);
    if (FT_Load_Glyph(m_face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
        return glyph;
    const FT_GlyphSlot slot = m_face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // FreeType gives this in 1/64 pixel: 640 is 10 pixels.
    glyph.advance = static_cast<float>(slot->advance.x) / 64.0f;
    glyph.bearingX = slot->bitmap_left;
    glyph.bearingY = slot->bitmap_top;
    // A space ends here, with its advance set but no pixels.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0)
        return glyph;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.alpha.resize(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.height));
    // Rows are copied one by one because the pitch may include padding: at width 5 and pitch 8,
    // row 2 is read from byte 16 and written at 10.
    for (int row = 0; row < glyph.height; ++row)
        std::memcpy(&glyph.alpha[static_cast<size_t>(row) * static_cast<size_t>(glyph.width)],
                    bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch,
                    static_cast<size_t>(glyph.width));
    return glyph;
}
