/*
 * Builds a draw list from a small canvas tree and checks the quads, batches and clip rectangles
 * that come out. The tests place boxes in canvas units with y up, call build(), and compare
 * against pixels with y down, so most expected y values are 1920 minus a world y. They cover
 * batching, masks, group alpha and flags, sliced and filled images, the UI version counter, and
 * the skipping of subtrees that are out of sight. A few also ask RectMask, CanvasGroup or HitTest
 * directly, which answer in canvas units.
 */
#include "BoxNode.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/device/Screen.h"
#include "engine/res/Sprite.h"
#include "engine/res/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/DrawListBuilder.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/HitTest.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiNode.h"
#include "engine/ui/UiVersion.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A 1080 x 1920 canvas drawn at one pixel per unit: pixel y = 1920 - world y.
class GraphicTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::setSize(1080, 1920);
        canvas = Canvas::create();
    }

    // A box of the canvas given by its left, bottom, width and height in units.
    RectTransform* box(const char* name, Node* parent, float left, float bottom, float width, float height) {
        // A null parent stands for the canvas node.
        return makeBox(name, parent ? parent : canvas->node(), left, bottom, width, height);
    }
    Image* image(const char* name, Node* parent, float left, float bottom, float width, float height) {
        return box(name, parent, left, bottom, width, height)->node()->addComponent<Image>();
    }
    // Every call refills the same list and returns a reference to it, so results have to be read
    // before the next build.
    const DrawList& build() {
        builder.build(*canvas, list, Screen::width(), Screen::height());
        return list;
    }

    // Members are constructed in this order and destroyed in reverse: the engine outlives the
    // rest, and the atlas exists before the builder that is given it.
    Engine engine;
    Canvas* canvas = nullptr;
    GlyphAtlas atlas{256};
    DrawListBuilder builder{atlas};
    DrawList list;
};

std::shared_ptr<Texture> solidTexture(int width, int height) {
    // Four bytes per pixel, all 255: opaque white. Casting the width first makes the whole product
    // a size_t.
    return std::make_shared<Texture>(width, height,
                                     std::vector<uint8_t>(static_cast<size_t>(width) * height * 4, 255));
}

// Six images are made and four drawn, because one is inactive and one fully transparent. "third"
// uses the same texture as "first" but cannot join its batch: the untextured "plain" comes between
// them, and tree order is drawing order.
TEST_F(GraphicTest, QuadsFollowTreeOrderAndShareBatchesByTexture) {
    auto texture = solidTexture(8, 8);
    auto sprite = std::make_shared<Sprite>("s", texture, PixelRect{0, 0, 8, 8});
    Image* first = image("first", nullptr, 0, 0, 10, 10);
    first->setSprite(sprite);
    Node* group = box("group", nullptr, 0, 0, 100, 100)->node();
    image("second", group, 20, 0, 10, 10)->setSprite(sprite);
    image("plain", group, 40, 0, 10, 10);
    image("third", nullptr, 60, 0, 10, 10)->setSprite(sprite);
    image("hidden", nullptr, 80, 0, 10, 10)->node()->setActive(false);
    // Kept to catch touches only: nothing to draw.
    image("clear", nullptr, 0, 0, 1080, 1920)->setColor({1, 1, 1, 0});

    const DrawList& drawn = build();
    ASSERT_EQ(drawn.quadCount(), 4u);
    ASSERT_EQ(drawn.batches().size(), 3u);
    EXPECT_EQ(drawn.batches()[0].texture, texture.get());
    EXPECT_EQ(drawn.batches()[0].vertexCount, 8u) << "first and second share a run";
    EXPECT_EQ(drawn.batches()[1].texture, nullptr);
    EXPECT_EQ(drawn.batches()[2].texture, texture.get());
    // Each quad starts at its top-left corner, in pixels with y down.
    const float lefts[] = {0, 20, 40, 60};
    for (size_t quad = 0; quad < 4; ++quad) {
        // Four vertices per quad, so quad 2 starts at vertex 8. Each box stands on the bottom edge
        // and is 10 high, which puts its top at 1920 - 10.
        EXPECT_FLOAT_EQ(drawn.vertices()[quad * 4].x, lefts[quad]);
        EXPECT_FLOAT_EQ(drawn.vertices()[quad * 4].y, 1910);
    }
}

TEST_F(GraphicTest, MasksClipAndCullTheirSubtree) {
    RectTransform* viewport = box("viewport", nullptr, 100, 100, 200, 200);
    viewport->node()->addComponent<RectMask>();
    // In world units "inside" covers 110..160 and "straddling" 250..350, cut at 300 by the clip.
    // "outside" starts at x 400, beyond the mask, and "offscreen" at x 2000, beyond the 1080 wide
    // screen, so these two are culled.
    image("inside", viewport->node(), 10, 10, 50, 50);
    image("straddling", viewport->node(), 150, 150, 100, 100);
    image("outside", viewport->node(), 300, 0, 50, 50);
    image("offscreen", nullptr, 2000, 0, 50, 50);
    image("free", nullptr, 0, 0, 50, 50);

    const DrawList& drawn = build();
    EXPECT_EQ(builder.drawnGraphics(), 3u);
    EXPECT_EQ(builder.culledGraphics(), 2u);
    ASSERT_EQ(drawn.batches().size(), 2u);
    // The viewport covers units 100..300 on both axes: pixels 100..300 across
    // and 1620..1820 down.
    EXPECT_EQ(drawn.batches()[0].clip, (ClipRect{100, 1620, 200, 200}));
    EXPECT_EQ(drawn.batches()[0].vertexCount, 8u);
    // "free" has no texture either, yet it needs a batch of its own because its clip is the whole
    // screen.
    EXPECT_EQ(drawn.batches()[1].clip, (ClipRect{0, 0, 1080, 1920}));

    // Child 1 is "straddling". Both points lie within its own rectangle, but 320 is past the
    // mask's edge at 300. The canvas node has no mask above it, so the same point passes there.
    EXPECT_TRUE(RectMask::isVisibleThroughMasks(viewport->node()->child(1), {280, 280}));
    EXPECT_FALSE(RectMask::isVisibleThroughMasks(viewport->node()->child(1), {320, 320}));
    EXPECT_TRUE(RectMask::isVisibleThroughMasks(canvas->node(), {320, 320}));
}

TEST_F(GraphicTest, NestedMasksIntersect) {
    RectTransform* outer = box("outer", nullptr, 0, 0, 500, 500);
    outer->node()->addComponent<RectMask>();
    // The inner box reaches from 300 to 700 and the outer one ends at 500, which leaves 300..500
    // on both axes. The top edge at 500 becomes pixel row 1920 - 500 = 1420.
    RectTransform* inner = box("inner", outer->node(), 300, 300, 400, 400);
    inner->node()->addComponent<RectMask>();
    image("content", inner->node(), 0, 0, 400, 400);

    const DrawList& drawn = build();
    ASSERT_EQ(drawn.batches().size(), 1u);
    EXPECT_EQ(drawn.batches()[0].clip, (ClipRect{300, 1420, 200, 200}));
    const std::optional<Rect> clip = RectMask::clipRect(inner->node()->child(0));
    ASSERT_TRUE(clip);
    EXPECT_EQ(*clip, Rect(300, 300, 200, 200));
}

TEST_F(GraphicTest, GroupAlphaMultipliesDownTheTree) {
    RectTransform* outer = box("outer", nullptr, 0, 0, 100, 100);
    CanvasGroup* outerGroup = outer->node()->addComponent<CanvasGroup>();
    outerGroup->setAlpha(0.5f);
    RectTransform* inner = box("inner", outer->node(), 0, 0, 100, 100);
    CanvasGroup* innerGroup = inner->node()->addComponent<CanvasGroup>();
    innerGroup->setAlpha(0.5f);
    Image* leaf = image("leaf", inner->node(), 0, 0, 10, 10);
    leaf->setColor({1, 1, 1, 0.8f});

    EXPECT_FLOAT_EQ(CanvasGroup::groupAlpha(leaf->node()), 0.25f);
    EXPECT_EQ(build().vertices()[0].a, 51); // 0.8 * 0.25 * 255

    // Now the inner group's 0.5 counts alone.
    innerGroup->setIgnoreParentGroups(true);
    EXPECT_FLOAT_EQ(CanvasGroup::groupAlpha(leaf->node()), 0.5f);
    // A disabled group loses its alpha and its ignore flag together, so the outer group applies
    // again. The result is 0.5 as before, but from the other group; 0.8 * 0.5 * 255 gives 102.
    innerGroup->setEnabled(false);
    EXPECT_FLOAT_EQ(CanvasGroup::groupAlpha(leaf->node()), 0.5f);
    EXPECT_EQ(build().vertices()[0].a, 102);

    // This reaches the leaf only because the inner group, which ignored its parents, is disabled
    // by now.
    outerGroup->setAlpha(0);
    EXPECT_EQ(build().quadCount(), 0u) << "an invisible group draws nothing";
}

TEST_F(GraphicTest, GroupFlagsReachTheSubtreeUntilAGroupIgnoresItsParents) {
    Node* outer = box("outer", nullptr, 0, 0, 100, 100)->node();
    CanvasGroup* group = outer->addComponent<CanvasGroup>();
    Node* middle = box("middle", outer, 0, 0, 100, 100)->node();
    Node* leaf = box("leaf", middle, 0, 0, 10, 10)->node();
    EXPECT_TRUE(CanvasGroup::blocksRaycastsAt(leaf));
    EXPECT_TRUE(CanvasGroup::isInteractable(leaf));

    group->setBlocksRaycasts(false);
    group->setInteractable(false);
    EXPECT_FALSE(CanvasGroup::blocksRaycastsAt(leaf));
    EXPECT_FALSE(CanvasGroup::isInteractable(leaf));

    // A new group blocks and interacts by default. Once it ignores its parents, the flags switched
    // off on the outer group no longer get past it.
    CanvasGroup* fresh = middle->addComponent<CanvasGroup>();
    fresh->setIgnoreParentGroups(true);
    EXPECT_TRUE(CanvasGroup::blocksRaycastsAt(leaf));
    EXPECT_TRUE(CanvasGroup::isInteractable(leaf));
}

// A 30 x 30 sprite with a border of 10 on every side, drawn sliced.
class SlicedImage : public GraphicTest {
protected:
    void SetUp() override {
        GraphicTest::SetUp();
        // A middle with a pattern in it, which only a stretched texture shows.
        std::vector<uint8_t> pixels(60 * 30 * 4, 255);
        // Red cycles through seven steps, 0 to 180, so neighbouring pixels differ: pixel 8 gets 8
        // % 7 * 30 = 30.
        for (size_t i = 0; i < pixels.size(); i += 4)
            pixels[i] = static_cast<uint8_t>(i / 4 % 7 * 30);
        texture = std::make_shared<Texture>(60, 30, std::move(pixels));
        // The sprite is the right half of the texture. Texture coordinates that forgot the
        // sprite's offset would therefore show up in the tests.
        sprite = std::make_shared<Sprite>("panel", texture, PixelRect{30, 0, 30, 30},
                                          SpriteBorder{10, 10, 10, 10});
    }
    // A 30 x 30 sprite with a 10-pixel border whose middle is all one colour.
    static std::shared_ptr<Sprite> plainMiddle(std::array<uint8_t, 4> middle) {
        std::vector<uint8_t> pixels(30 * 30 * 4, 200);
        // Rows and columns 10 to 19 are what the border leaves of 30 pixels. The first of them,
        // (10, 10), starts at byte (10 * 30 + 10) * 4 = 1240.
        for (int y = 10; y < 20; ++y)
            for (int x = 10; x < 20; ++x)
                std::copy(middle.begin(), middle.end(), pixels.begin() + (y * 30 + x) * 4);
        return std::make_shared<Sprite>("plain", std::make_shared<Texture>(30, 30, std::move(pixels)),
                                        PixelRect{0, 0, 30, 30}, SpriteBorder{10, 10, 10, 10});
    }
    std::shared_ptr<Texture> texture;
    std::shared_ptr<Sprite> sprite;
};

TEST_F(SlicedImage, KeepsCornersAtTheirSizeAndStretchesTheRest) {
    Image* panel = image("panel", nullptr, 100, 100, 200, 80);
    panel->setSprite(sprite);
    panel->setType(ImageType::Sliced);
    const DrawList& drawn = build();
    ASSERT_EQ(drawn.quadCount(), 9u);
    const auto& v = drawn.vertices();
    // The centre quad (the fifth) spans the rectangle less the borders, and
    // its texture coordinates the sprite less the borders.
    const DrawVertex& centreTopLeft = v[16];
    // Quad 4 owns vertices 16 to 19, which run clockwise from the top left, so the third is the
    // bottom right. The panel covers 100..300 by 100..180; less 10 on each side that is 110..290
    // by 110..170.
    const DrawVertex& centreBottomRight = v[18];
    EXPECT_FLOAT_EQ(centreTopLeft.x, 110);
    EXPECT_FLOAT_EQ(centreTopLeft.y, 1920 - 170);
    EXPECT_FLOAT_EQ(centreBottomRight.x, 290);
    EXPECT_FLOAT_EQ(centreBottomRight.y, 1920 - 110);
    // The sprite begins at texel 30 and its border takes 10 more, so the middle runs from texel 40
    // to 50 of 60.
    EXPECT_FLOAT_EQ(centreTopLeft.u, 40.0f / 60);
    EXPECT_FLOAT_EQ(centreBottomRight.u, 50.0f / 60);
    EXPECT_FLOAT_EQ(centreTopLeft.v, 10.0f / 30);
    EXPECT_FLOAT_EQ(centreBottomRight.v, 20.0f / 30);
    // Neighbouring quads share their edges exactly, so no seam can open.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 2; ++column) {
            // Vertex 1 of a quad is its top right, and vertex 4 is the top left of the next quad
            // in the row. The comparison is exact, not approximate.
            const size_t left = static_cast<size_t>(row * 3 + column) * 4;
            EXPECT_EQ(v[left + 1].x, v[left + 4].x);
            EXPECT_EQ(v[left + 1].u, v[left + 4].u);
        }
}

TEST_F(SlicedImage, APlainMiddleIsFilledAndAClearOneLeftOut) {
    Image* panel = image("panel", nullptr, 100, 100, 200, 80);
    panel->setType(ImageType::Sliced);
    panel->setColor({0.5f, 1, 1, 1});
    // The middle is drawn as a quad without a texture, so its colour has to be in the vertices:
    // red is 200 * 0.5 = 100, while green and blue keep their values under a tint of 1.
    panel->setSprite(plainMiddle({200, 100, 50, 255}));
    const DrawList& filled = build();
    ASSERT_EQ(filled.quadCount(), 9u);
    const DrawVertex& middle = filled.vertices()[16];
    EXPECT_EQ(middle.x, 110);
    EXPECT_EQ(middle.y, 1920 - 170);
    EXPECT_EQ(filled.vertices()[18].x, 290);
    EXPECT_EQ((std::array{middle.r, middle.g, middle.b, middle.a}),
              (std::array<uint8_t, 4>{100, 100, 50, 255}))
        << "the middle's colour under the image's tint";
    const auto untextured =
        std::ranges::count_if(filled.batches(), [](const DrawBatch& b) { return !b.texture; });
    EXPECT_EQ(untextured, 1) << "one plain quad between the textured borders";

    panel->setSprite(plainMiddle({0, 0, 0, 0}));
    EXPECT_EQ(build().quadCount(), 8u) << "nothing to draw in a clear middle";
}

TEST_F(SlicedImage, ShrinksCornersInProportionWhenTooSmall) {
    // The two side borders want 20 units of a width of 10, so each is halved. The height of 40 has
    // room for both borders and a middle row, which leaves two columns of three quads.
    Image* panel = image("panel", nullptr, 0, 0, 10, 40);
    panel->setSprite(sprite);
    panel->setType(ImageType::Sliced);
    const DrawList& drawn = build();
    // Left and right corners get 5 units each, so the middle column has no
    // width and its three quads are dropped.
    ASSERT_EQ(drawn.quadCount(), 6u);
    // With the middle column gone, the second quad of the row is the right-hand corner, and it
    // starts where the left one ends.
    EXPECT_FLOAT_EQ(drawn.vertices()[1].x, 5);
    EXPECT_FLOAT_EQ(drawn.vertices()[4].x, 5);
}

TEST_F(GraphicTest, FilledImageShowsItsShareFromTheOrigin) {
    auto sprite = std::make_shared<Sprite>("bar", solidTexture(100, 10), PixelRect{0, 0, 100, 10});
    Image* bar = image("bar", nullptr, 0, 0, 400, 20);
    bar->setSprite(sprite);
    bar->setType(ImageType::Filled);
    // A quarter of 400 units is 100, and the texture is cut by the same share instead of being
    // squeezed into it.
    bar->setFillAmount(0.25f);
    const auto& fromLeft = build().vertices();
    EXPECT_FLOAT_EQ(fromLeft[1].x, 100);
    EXPECT_FLOAT_EQ(fromLeft[1].u, 0.25f);

    bar->setFillOrigin(FillOrigin::End);
    const auto& fromRight = build().vertices();
    // Filling from the end keeps the last quarter: 400 - 100 = 300, with u starting at 0.75.
    EXPECT_FLOAT_EQ(fromRight[0].x, 300);
    EXPECT_FLOAT_EQ(fromRight[0].u, 0.75f);

    bar->setFillMethod(FillMethod::Vertical);
    bar->setFillOrigin(FillOrigin::Start);
    const auto& fromBottom = build().vertices();
    // A quarter of the height of 20 is 5. Since v runs downwards, the bottom quarter of the sprite
    // starts at 0.75.
    EXPECT_FLOAT_EQ(fromBottom[0].y, 1920 - 5);
    EXPECT_FLOAT_EQ(fromBottom[0].v, 0.75f);
}

TEST_F(GraphicTest, VisibleChangesBumpTheUiVersion) {
    Image* picture = image("picture", nullptr, 0, 0, 10, 10);
    auto group = box("group", nullptr, 0, 0, 10, 10)->node()->addComponent<CanvasGroup>();
    // The changes run in this order on the same objects, each on top of the last. The mask is thus
    // added to a node whose image is already disabled, and must still count.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"colour", [&] { picture->setColor(Color::black()); }},
        {"sprite",
         [&] {
             picture->setSprite(std::make_shared<Sprite>("s", solidTexture(1, 1), PixelRect{0, 0, 1, 1}));
         }},
        {"disable", [&] { picture->setEnabled(false); }},
        {"group alpha", [&] { group->setAlpha(0.5f); }},
        {"mask", [&] { picture->node()->addComponent<RectMask>(); }},
    };
    for (const auto& [name, change] : changes) {
        const uint64_t before = UiVersion::current();
        change();
        EXPECT_GT(UiVersion::current(), before) << name;
    }
}

// A list row out of sight is passed over once measured, and comes back as
// soon as it, or a child of it, is moved into sight.
TEST_F(GraphicTest, SubtreesOutOfSightArePassedOverUntilTheyMoveIntoIt) {
    RectTransform* viewport = box("viewport", nullptr, 100, 100, 200, 200);
    viewport->node()->addComponent<RectMask>();
    RectTransform* content = box("content", viewport->node(), 0, 0, 200, 200);
    RectTransform* row = box("row", content->node(), 0, 400, 200, 100);
    // The row lies at y 500..600 and its icon at 510..530, both above the viewport, which ends at
    // 300.
    row->node()->addComponent<Image>();
    Image* icon = image("icon", row->node(), 10, 10, 20, 20);

    for (int frame = 0; frame < 2; ++frame) {
        build();
        EXPECT_EQ(builder.drawnGraphics(), 0u);
        EXPECT_EQ(builder.culledGraphics(), 2u) << "passed over, still counted";
    }
    EXPECT_FALSE(HitTest::raycast({120, 520}).isValid()) << "no hit outside the mask";

    // The content scrolls the row into the viewport.
    content->setAnchoredPosition(content->anchoredPosition() - Vec2{0, 350});
    // Moved down by 350, the row covers 150..250 and the icon 160..180, inside the viewport's
    // 100..300.
    build();
    EXPECT_EQ(builder.drawnGraphics(), 2u);
    // Back out, then only the child moves in: its change is seen below the row.
    content->setAnchoredPosition(content->anchoredPosition() + Vec2{0, 350});
    build();
    // The second build starts from a row already known to be out of sight, so the icon's move
    // below has to undo that state.
    build();
    EXPECT_EQ(builder.drawnGraphics(), 0u);
    RectTransform::of(icon->node())
        ->setAnchoredPosition(RectTransform::of(icon->node())->anchoredPosition() - Vec2{0, 350});
    build();
    // The row itself stays at 500..600 and remains culled; the icon alone now lies at 160..180.
    EXPECT_EQ(builder.drawnGraphics(), 1u);
    EXPECT_EQ(HitTest::raycast({120, 170}).node.get(), icon->node());
}

} // namespace
