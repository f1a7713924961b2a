/*
 * Turns a string and its settings into glyph quads through two caches, the layout and the quads.
 * Setters mark the layout stale, and currentLayout, which measuring, culling, vertex export and
 * drawing all go through, redoes it on demand and advances m_layoutGeneration. populate rebuilds
 * the quads when that generation or the pixel scale differs from the one they were made for, then
 * emits them on a pixel-snapped path or a transformed one. The layout and its flags are mutable,
 * so a const getter may lay the text out again.
 */
#include "engine/ui/Text.h"

#include "engine/res/ComponentRegistry.h"
#include "engine/text/FontLibrary.h"
#include "engine/ui/DrawContext.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextAnchorNames.h"

#include <algorithm>
#include <cmath>

VELNOR_ENUM_NAMES(HorizontalWrapMode, {"Wrap", HorizontalWrapMode::Wrap},
                  {"Overflow", HorizontalWrapMode::Overflow});
VELNOR_ENUM_NAMES(VerticalWrapMode, {"Truncate", VerticalWrapMode::Truncate},
                  {"Overflow", VerticalWrapMode::Overflow});
VELNOR_ENUM_NAMES(Typesetting, {"Plain", Typesetting::Plain}, {"Book", Typesetting::Book});
// The fields are bound to setters rather than to members, so a value written through a setter also
// marks the layout stale.
VELNOR_COMPONENT(Text, inherits<Graphic>(), field("text", &Text::text, &Text::setText),
                 field("font", &Text::font, &Text::setFont),
                 field("fontSize", &Text::fontSize, &Text::setFontSize),
                 field("lineSpacing", &Text::lineSpacing, &Text::setLineSpacing),
                 field("alignment", &Text::alignment, &Text::setAlignment),
                 field("horizontalOverflow", &Text::horizontalOverflow, &Text::setHorizontalOverflow),
                 field("verticalOverflow", &Text::verticalOverflow, &Text::setVerticalOverflow),
                 field("supportRichText", &Text::supportRichText, &Text::setSupportRichText),
                 field("typesetting", &Text::typesetting, &Text::setTypesetting));

Text::Text()
    : m_font(FontLibrary::instance().font(m_fontName)) {
    addKindBits(uiKind);
}

Text::~Text() = default;

void Text::setText(std::string text) {
    // Setting an equal value returns early and keeps the layout and quads, so code may set the
    // same text every frame without causing a new layout. The other setters do the same.
    if (text == m_text)
        return;
    m_text = std::move(text);
    setLayoutDirty();
}

void Text::setFont(std::string name) {
    if (name == m_fontName)
        return;
    m_fontName = std::move(name);
    // The font is looked up here, once per name change; layouts reuse the held pointer.
    m_font = FontLibrary::instance().font(m_fontName);
    setLayoutDirty();
}

void Text::setFontSize(int size) {
    if (size == m_fontSize)
        return;
    m_fontSize = size;
    setLayoutDirty();
}

void Text::setLineSpacing(float spacing) {
    if (spacing == m_lineSpacing)
        return;
    m_lineSpacing = spacing;
    setLayoutDirty();
}

void Text::setAlignment(TextAnchor alignment) {
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    setLayoutDirty();
}

void Text::setHorizontalOverflow(HorizontalWrapMode mode) {
    if (mode == m_horizontalOverflow)
        return;
    m_horizontalOverflow = mode;
    setLayoutDirty();
}

void Text::setVerticalOverflow(VerticalWrapMode mode) {
    if (mode == m_verticalOverflow)
        return;
    m_verticalOverflow = mode;
    setLayoutDirty();
}

void Text::setSupportRichText(bool richText) {
    if (richText == m_richText)
        return;
    m_richText = richText;
    setLayoutDirty();
}

void Text::setTypesetting(Typesetting typesetting) {
    if (typesetting == m_typesetting)
        return;
    m_typesetting = typesetting;
    setLayoutDirty();
}

float Text::preferredWidth() const {
    // The Measuring use ignores the rectangle's height and the colour, neither of which affects
    // the preferred sizes.
    return currentLayout(LayoutUse::Measuring).preferredWidth();
}

float Text::preferredHeight() const {
    return currentLayout(LayoutUse::Measuring).preferredHeight();
}

int32_t Text::visibleCharacterCount() const {
    // What fits depends on the rectangle's height when text is truncated, so this needs the
    // Drawing use, which also compares the height.
    return currentLayout(LayoutUse::Drawing).visibleCharacterCount();
}

std::vector<TextVertex> Text::vertices() const {
    // A copy, so that the shift below leaves the kept layout relative to the rectangle's top-left
    // corner.
    std::vector<TextVertex> vertices = currentLayout(LayoutUse::Drawing).vertices();
    const RectTransform* rect = rectTransform();
    const Rect local = rect ? rect->rect() : Rect{};
    for (TextVertex& vertex : vertices) {
        // Moves the origin from the top-left corner to the pivot. With a 100 by 40 rectangle
        // around a central pivot, xMin is -50 and yMax is 20, so a vertex at (0, -10) becomes
        // (-50, 10).
        vertex.x += local.xMin();
        vertex.y += local.yMax();
    }
    return vertices;
}

const TextLayout& Text::layout() const {
    return currentLayout(LayoutUse::Drawing);
}

size_t Text::memoryBytes() const {
    // Counts capacities, not sizes, since a cleared vector still holds its memory; after
    // releaseDrawData the quads add nothing.
    return sizeof(*this) + m_text.capacity() + m_layout.memoryBytes() +
           m_quads.capacity() * sizeof(GlyphQuad);
}

void Text::setVerticesDirty() {
    // A colour change reaches here too; it leaves the line breaks as they are.
    m_colourStale = true;
    Graphic::setVerticesDirty();
}

// Text that may overflow its rectangle is culled by the room it needs, widened
// to both sides, since the alignment decides on which side it spills over.
// The measuring layout is enough, so culling never lays a text out again.
Rect Text::localDrawBounds() const {
    const RectTransform* rect = rectTransform();
    Rect bounds = rect ? rect->rect() : Rect{};
    if (m_horizontalOverflow == HorizontalWrapMode::Wrap && m_verticalOverflow == VerticalWrapMode::Truncate)
        return bounds;
    const TextLayout& measured = currentLayout(LayoutUse::Measuring);
    const float extraWidth = m_horizontalOverflow == HorizontalWrapMode::Overflow
                                 ? std::max(measured.preferredWidth() - bounds.width, 0.0f)
                                 : 0.0f;
    const float extraHeight = m_verticalOverflow == VerticalWrapMode::Overflow
                                  ? std::max(measured.preferredHeight() - bounds.height, 0.0f)
                                  : 0.0f;
    // The position moves by the extra once and the size grows by it twice, which keeps the centre
    // in place. A width of 100 with a preferred width of 130 gives an extra of 30: x moves left by
    // 30 and the width becomes 160.
    return {bounds.x - extraWidth, bounds.y - extraHeight, bounds.width + 2 * extraWidth,
            bounds.height + 2 * extraHeight};
}

void Text::setLayoutDirty() {
    // Only this flag makes a measuring call lay out again; setVerticesDirty adds the colour flag
    // and passes the change on to Graphic.
    m_geometryStale = true;
    setVerticesDirty();
}

void Text::releaseDrawData() {
    if (m_quads.capacity() == 0)
        return;
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<GlyphQuad>().swap(m_quads);
    // Generation 0 never matches in populate, where at least one layout has been made, so the next
    // draw rebuilds the quads.
    m_quadsGeneration = 0;
}

// Measuring needs only what decides the line breaks, so a rectangle that
// changed only its height (as when a size fitter applies the preferred height)
// is measured without a new layout.
const TextLayout& Text::currentLayout(LayoutUse use) const {
    const RectTransform* rect = rectTransform();
    const Rect local = rect ? rect->rect() : Rect{};
    const TextSettings& laidOut = m_layout.settings();
    // The text itself is not compared, so a subclass whose layoutText() result changes must call
    // setLayoutDirty.
    bool current = !m_geometryStale && laidOut.width == local.width;
    if (use == LayoutUse::Drawing)
        current = current && !m_colourStale && laidOut.height == local.height;
    if (!current) {
        // Even a measuring call lays out with the full size and the current colour, so both flags
        // can be cleared and a draw at the same size reuses the result.
        m_layout.layout(layoutText(), settings(local.width, local.height));
        m_geometryStale = false;
        m_colourStale = false;
        ++m_layoutGeneration;
    }
    return m_layout;
}

TextSettings Text::settings(float width, float height) const {
    TextSettings settings;
    settings.font = m_font;
    settings.fontSize = m_fontSize;
    settings.lineSpacing = m_lineSpacing;
    settings.alignment = m_alignment;
    settings.horizontalOverflow = m_horizontalOverflow;
    settings.verticalOverflow = m_verticalOverflow;
    settings.richText = m_richText ? RichTextMode::On : RichTextMode::Off;
    settings.typesetting = m_typesetting;
    settings.width = width;
    settings.height = height;
    // The colour is part of the layout's settings and comes back with each placed glyph, which is
    // why a colour change needs a new layout before drawing.
    settings.color = {color().r, color().g, color().b, color().a};
    return settings;
}

void Text::populate(DrawContext& context) {
    // Called for its effect: it may advance m_layoutGeneration, so it has to run before the
    // comparison below.
    currentLayout(LayoutUse::Drawing);
    if (m_quadsGeneration != m_layoutGeneration || m_quadsPixelsPerUnit != context.pixelsPerUnit())
        buildGlyphQuads(context);
    // Whole-pixel placement suits a node that is neither turned nor scaled; anything else goes
    // through the full transform.
    const RectTransform& rect = context.rect();
    if (rect.axisAlignedInWorld() && rect.lossyScale() == Vec2::one())
        emitAxisAligned(context, rect.rect());
    else
        emitTransformed(context, rect.rect());
}

// Glyphs are rasterised at the size they cover on screen, and their pens are
// put on whole pixels, so that text stays sharp at every canvas scale.
void Text::buildGlyphQuads(DrawContext& context) {
    const float ppu = context.pixelsPerUnit();
    // Font size 14 at 1.5 pixels per unit gives 21 pixels. The lower limit of 1 keeps a tiny scale
    // from asking for a glyph of size 0.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(m_fontSize) * ppu)));
    const Font& font = *m_layout.settings().font;
    const std::vector<PlacedGlyph> glyphs = m_layout.glyphs();
    m_quads.clear();
    m_quads.reserve(glyphs.size());
    for (const PlacedGlyph& glyph : glyphs) {
        const GlyphSlot& slot = context.glyphs().glyph(font, glyph.codepoint, pixelSize);
        // A slot without a page yields no quad, so indices in m_quads need not match those of the
        // layout's glyphs.
        if (!slot.page)
            continue;
        const float penX = std::round(glyph.x * ppu);
        // Layout y grows upwards and quad y downwards, hence the sign. A baseline at -12 with 1.5
        // pixels per unit puts the pen 18 pixels below the top; a bearingY of 15 then puts the
        // bitmap's top at 3.
        const float penY = std::round(-glyph.baseline * ppu);
        m_quads.push_back({&slot,
                           penX + static_cast<float>(slot.bearingX),
                           penY - static_cast<float>(slot.bearingY),
                           {glyph.color.r, glyph.color.g, glyph.color.b, glyph.color.a}});
    }
    m_quadsGeneration = m_layoutGeneration;
    m_quadsPixelsPerUnit = ppu;
}

void Text::emitAxisAligned(DrawContext& context, const Rect& rect) {
    const Vec2 corner = context.localToPixels({rect.xMin(), rect.yMax()});
    // The corner is rounded once for the whole text. The quad offsets were built from rounded
    // pens, so the glyphs keep their spacing wherever the rectangle lies.
    const float originX = std::round(corner.x);
    const float originY = std::round(corner.y);
    DrawList& list = context.list();
    const ClipRect& clip = list.clip();
    for (const GlyphQuad& quad : m_quads) {
        const GlyphSlot& slot = *quad.slot;
        const float left = originX + quad.x;
        const float top = originY + quad.y;
        const float right = left + static_cast<float>(slot.width);
        const float bottom = top + static_cast<float>(slot.height);
        if (!clip.overlaps(left, top, right, bottom))
            continue;
        list.addQuad(slot.page, context.vertex({left, top}, quad.color, slot.uMin, slot.vMin),
                     context.vertex({right, top}, quad.color, slot.uMax, slot.vMin),
                     context.vertex({right, bottom}, quad.color, slot.uMax, slot.vMax),
                     context.vertex({left, bottom}, quad.color, slot.uMin, slot.vMax));
    }
}

// Under a rotation or a scale the quads follow the node's transform exactly
// and are not snapped to pixels.
void Text::emitTransformed(DrawContext& context, const Rect& rect) {
    // Quads are stored in pixels, so they are turned back into local units before the transform:
    // at 2 pixels per unit, an x of 10 is 5 units from the left edge.
    const float unitsPerPixel = 1 / context.pixelsPerUnit();
    DrawList& list = context.list();
    for (const GlyphQuad& quad : m_quads) {
        const GlyphSlot& slot = *quad.slot;
        const float left = rect.xMin() + quad.x * unitsPerPixel;
        // Local y grows upwards, so offsets down from the top edge are subtracted here, where
        // emitAxisAligned adds them.
        const float top = rect.yMax() - quad.y * unitsPerPixel;
        const float right = left + static_cast<float>(slot.width) * unitsPerPixel;
        const float bottom = top - static_cast<float>(slot.height) * unitsPerPixel;
        list.addQuad(slot.page,
                     context.vertex(context.localToPixels({left, top}), quad.color, slot.uMin, slot.vMin),
                     context.vertex(context.localToPixels({right, top}), quad.color, slot.uMax, slot.vMin),
                     context.vertex(context.localToPixels({right, bottom}), quad.color, slot.uMax, slot.vMax),
                     context.vertex(context.localToPixels({left, bottom}), quad.color, slot.uMin, slot.vMax));
    }
}
