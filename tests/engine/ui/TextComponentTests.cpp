/*
 * Checks a text component from measuring through to drawing. The fixture sizes a simulated screen,
 * creates a canvas on it and hangs text nodes below; the first tests read layout results straight
 * from the component, with no draw pass. The drawing tests run the canvas through a draw list
 * builder and inspect the quads, or the memory the text holds afterwards. Sizes in the measuring
 * tests are canvas units, while drawn vertices are in screen pixels, so the two differ once the
 * screen is not 1080 by 1920.
 */
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/device/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/DrawListBuilder.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiNode.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

// At 163 characters this wraps in both the 1000 and the 400 unit rectangles used below.
const std::string kParagraph =
    "The rain had not stopped for three days, and the river below the mill ran brown and loud. "
    "Mara counted the lanterns on the far bank, lost count, and started again.";

class TextComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::setSize(1080, 1920);
        canvas = Canvas::create();
    }
    // Without a parent the text hangs directly under the canvas. Every text here uses font size
    // 40, which the height limits in the tests rely on.
    Text* makeText(const std::string& content, Vec2 size, Node* parent = nullptr) {
        Node* node = UiNode::create("text", parent ? parent : canvas->node());
        RectTransform::of(node)->setSizeDelta(size);
        Text* text = node->addComponent<Text>();
        text->setFont("serif");
        text->setFontSize(40);
        text->setText(content);
        return text;
    }
    // Returns the fixture's own list, so a later build changes what an earlier reference shows.
    const DrawList& build() {
        builder.build(*canvas, list, Screen::width(), Screen::height());
        return list;
    }

    Engine engine;
    Canvas* canvas = nullptr;
    GlyphAtlas atlas;
    // Built from the atlas, which therefore has to be declared above it.
    DrawListBuilder builder{atlas};
    DrawList list;
};

TEST_F(TextComponentTest, PreferredHeightFollowsTheWidth) {
    Text* text = makeText(kParagraph, {1000, 100});
    const float wide = text->preferredHeight();
    const float unwrapped = text->preferredWidth();
    EXPECT_GT(wide, 40);
    EXPECT_GT(unwrapped, 1000) << "the paragraph does not fit on one line";

    // Going from 1000 to 400 units leaves 2.5 times less room per line, so the line count, and
    // with it the height, should more than double.
    text->rectTransform()->setSizeDelta({400, 100});
    EXPECT_GT(text->preferredHeight(), wide * 2);
    EXPECT_FLOAT_EQ(text->preferredWidth(), unwrapped)
        << "the unwrapped width does not depend on the rectangle";

    // Only the height changes, as when a size fitter applies the preferred height.
    const float narrow = text->preferredHeight();
    text->rectTransform()->setSizeDelta({400, narrow});
    EXPECT_FLOAT_EQ(text->preferredHeight(), narrow);
    // A rectangle exactly as tall as the preferred height must not cut off the last line.
    EXPECT_EQ(text->visibleCharacterCount(), text->layout().characterCount());

    // A smaller font lowers the height twice over: lines are shorter and more words fit on each.
    text->setFontSize(20);
    EXPECT_LT(text->preferredHeight(), narrow);
}

TEST_F(TextComponentTest, VisibleCountFollowsTheRectangleAndOverflow) {
    // 120 units are three times the font size, too few for the lines this paragraph needs at a
    // width of 400.
    Text* text = makeText(kParagraph, {400, 120});
    // The layout counts the characters of the whole text, including those that the rectangle cuts
    // off.
    const int32_t total = text->layout().characterCount();
    const int32_t truncated = text->visibleCharacterCount();
    EXPECT_GT(truncated, 0);
    EXPECT_LT(truncated, total);

    text->setVerticalOverflow(VerticalWrapMode::Overflow);
    EXPECT_EQ(text->visibleCharacterCount(), total);
}

TEST_F(TextComponentTest, VerticesAreInLocalSpace) {
    Text* text = makeText("Hi <color=#ff0000>you</color>", {600, 200});
    text->rectTransform()->setPivot({0.25f, 0.5f});
    const std::vector<TextVertex> vertices = text->vertices();
    // Four vertices per laid-out character; the colour tags add none. The size is asserted first
    // because the indexing below depends on it.
    ASSERT_EQ(vertices.size(), 4 * text->layout().characterCount());
    // The rectangle spans x -150..450 and y -100..100 around the pivot; the
    // first glyph stands at its upper-left corner.
    const TextVertex& upperLeft = vertices[0];
    // The tolerance leaves room for the gap between a glyph's origin and its ink.
    EXPECT_NEAR(upperLeft.x, -150, 5);
    // Local y grows upwards, so the glyph's top lies below the rectangle's edge at 100, by less
    // than one font size.
    EXPECT_LT(upperLeft.y, 100);
    EXPECT_GT(upperLeft.y, 100 - 40);
    const TextVertex& lowerLeft = vertices[3];
    EXPECT_LT(lowerLeft.y, upperLeft.y);
}

TEST_F(TextComponentTest, DrawsSnappedGlyphsAtTheScreenScale) {
    // Half the size set in SetUp, changed after the canvas was created: 800 units of text width
    // become 400 pixels.
    Screen::setSize(540, 960);
    makeText("Hello <color=#ff0000>red</color>", {800, 100});
    const DrawList& drawn = build();
    // Five letters of "Hello" and three of "red"; the space between them has no ink and the tags
    // draw nothing.
    ASSERT_EQ(drawn.quadCount(), 8u) << "one quad per glyph with ink";
    const auto& v = drawn.vertices();
    for (size_t quad = 0; quad < drawn.quadCount(); ++quad) {
        const DrawVertex& topLeft = v[quad * 4];
        const DrawVertex& bottomRight = v[quad * 4 + 2];
        EXPECT_EQ(topLeft.x, std::round(topLeft.x)) << "glyph " << quad;
        EXPECT_EQ(topLeft.y, std::round(topLeft.y)) << "glyph " << quad;
        // Rasterised at half size: no glyph of a 40-unit font is taller than 40 pixels here.
        EXPECT_LE(bottomRight.y - topLeft.y, 30) << "glyph " << quad;
    }
    // "H" is the first quad, white by default; the last three are red.
    EXPECT_EQ(v[0].r, 255);
    EXPECT_EQ(v[0].g, 255);
    // Each quad takes four vertices, so index 28 is the first corner of the eighth quad, the "d"
    // of "red".
    EXPECT_EQ(v[7 * 4].r, 255);
    EXPECT_EQ(v[7 * 4].g, 0);
    // All glyphs sit inside the text's rectangle (540/2 +- 200 pixels across).
    for (const DrawVertex& vertex : v) {
        EXPECT_GE(vertex.x, 270 - 200);
        EXPECT_LE(vertex.x, 270 + 200);
    }
}

TEST_F(TextComponentTest, TextOutsideTheViewportKeepsNoGlyphQuads) {
    RectTransform* viewport = RectTransform::of(UiNode::create("viewport", canvas->node()));
    // Anchors at opposite corners with a zero size delta make the viewport exactly as large as the
    // canvas.
    viewport->setAnchors({0, 0}, {1, 1});
    viewport->setSizeDelta({0, 0});
    viewport->node()->addComponent<RectMask>();
    std::string chapter;
    while (chapter.size() < 5000)
        chapter += kParagraph + " ";
    // The loop stops at 31 copies of 164 characters, 5084 in all, which is trimmed so that the
    // memory limit rests on a known length.
    chapter.resize(5000);
    Text* text = makeText(chapter, {1000, 100}, viewport->node());
    text->setVerticalOverflow(VerticalWrapMode::Overflow);
    // The preferred height depends on the width, which is already 1000 here, so applying it does
    // not change the wrapping.
    text->rectTransform()->setSizeDelta({1000, text->preferredHeight()});
    // Taken before the first build, so it covers the text and its layout but no glyph quads. The
    // limit comes to 60000 bytes.
    const size_t measured = text->memoryBytes();
    EXPECT_LE(measured, 12u * chapter.size());

    build();
    const size_t drawing = text->memoryBytes();
    EXPECT_GT(drawing, measured) << "a drawn text keeps its glyph quads";

    // Far beyond the 1920 units of the canvas, so the mask leaves nothing of the text to draw.
    text->rectTransform()->setAnchoredPosition({0, 100000});
    build();
    EXPECT_EQ(builder.culledGraphics(), 1u);
    // Culling has to release the quads of the previous build, not merely skip drawing them.
    EXPECT_LE(text->memoryBytes(), measured);
}

} // namespace
