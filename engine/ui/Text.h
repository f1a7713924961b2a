#pragma once

#include "engine/text/TextLayout.h"
#include "engine/ui/Graphic.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct GlyphSlot;

// Text drawn in the node's rectangle, laid out by TextLayout with a named font
// of the shared FontLibrary ("serif", "sans", ...). The layout is kept and
// redone only when the text, a setting or the rectangle changed, and only when
// something asks for it: preferred sizes, the visible count, vertices, drawing.
// Glyph quads are kept only while the text is drawn.
class Text : public Graphic {
public:
    static constexpr uint8_t uiKind = UiKind::Text;

    Text();
    ~Text() override;

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    // A font name of the shared FontLibrary; unknown names get its default font.
    const std::string& font() const { return m_fontName; }
    void setFont(std::string name);
    int fontSize() const { return m_fontSize; }
    void setFontSize(int size);
    float lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(float spacing);
    TextAnchor alignment() const { return m_alignment; }
    void setAlignment(TextAnchor alignment);
    HorizontalWrapMode horizontalOverflow() const { return m_horizontalOverflow; }
    void setHorizontalOverflow(HorizontalWrapMode mode);
    VerticalWrapMode verticalOverflow() const { return m_verticalOverflow; }
    void setVerticalOverflow(VerticalWrapMode mode);
    bool supportRichText() const { return m_richText; }
    void setSupportRichText(bool richText);
    // Book typesetting (justified, hyphenated, typographic punctuation) is
    // for reading text; the stored text and its offsets stay as they are.
    Typesetting typesetting() const { return m_typesetting; }
    void setTypesetting(Typesetting typesetting);

    // The width the text needs without wrapping, and the height it needs at the
    // rectangle's current width.
    float preferredWidth() const;
    float preferredHeight() const;
    // The characters (UTF-16 units) that fit in the rectangle.
    int32_t visibleCharacterCount() const;
    // Four vertices per visible character in the node's local space (origin at
    // the pivot), tag characters included, in character order.
    std::vector<TextVertex> vertices() const;
    // The layout at the rectangle's current size.
    const TextLayout& layout() const;

    // The bytes the component keeps for its text between frames.
    size_t memoryBytes() const;

    void setVerticesDirty() override;
    Rect localDrawBounds() const override;
    void populate(DrawContext& context) override;
    void releaseDrawData() override;

protected:
    // The text that is laid out: the stored text, unless a subclass rewrites it.
    virtual const std::string& layoutText() const { return m_text; }
    // Redoes the layout at the next use, as after a change of the text.
    void setLayoutDirty();

private:
    // One glyph bitmap placed relative to the rectangle's top-left corner, in
    // whole pixels at the pixel scale the quads were made for.
    struct GlyphQuad {
        const GlyphSlot* slot;
        float x;
        float y;
        Color color;
    };
    enum class LayoutUse { Measuring, Drawing };

    const TextLayout& currentLayout(LayoutUse use) const;
    TextSettings settings(float width, float height) const;
    void buildGlyphQuads(DrawContext& context);
    void emitAxisAligned(DrawContext& context, const Rect& rect);
    void emitTransformed(DrawContext& context, const Rect& rect);

    std::string m_text;
    std::string m_fontName = "sans";
    std::shared_ptr<Font> m_font;
    int m_fontSize = 14;
    float m_lineSpacing = 1;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode m_horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode m_verticalOverflow = VerticalWrapMode::Truncate;
    bool m_richText = true;
    Typesetting m_typesetting = Typesetting::Plain;

    mutable TextLayout m_layout;
    // Line breaks depend on everything but the colour and the rectangle's height.
    mutable bool m_geometryStale = true;
    mutable bool m_colourStale = true;
    mutable uint64_t m_layoutGeneration = 0;

    std::vector<GlyphQuad> m_quads;
    uint64_t m_quadsGeneration = 0;
    float m_quadsPixelsPerUnit = 0;
};
