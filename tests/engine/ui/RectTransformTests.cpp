/*
 * Checks rectangle placement, canvas fitting and colour parsing against numbers worked out by
 * hand. The RectTransformTest fixture fixes the screen at 1080 by 1920, where one canvas unit is
 * one pixel, so expected world corners can be read directly as distances from the bottom-left. The
 * placement cases each change one fresh default rectangle, while later tests change ancestors and
 * read descendants again to show that cached placement and version numbers keep up. The canvas
 * tests set their own screen size before creating the engine and canvas.
 */
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Node.h"
#include "engine/device/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiNode.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Corners = std::array<Vec2, 4>;

// Corners are compared by index, so a rectangle with the right extent but turned or mirrored
// corners fails. The tolerance absorbs float rounding.
void expectCorners(const Corners& actual, const Corners& expected) {
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-3f) << "corner " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-3f) << "corner " << i;
    }
}

// Takes the four edges, not a position and a size. The order runs clockwise from the bottom-left,
// so index 1 is the top-left and index 2 the top-right.
Corners box(float left, float bottom, float right, float top) {
    return {Vec2{left, bottom}, Vec2{left, top}, Vec2{right, top}, Vec2{right, bottom}};
}

class RectTransformTest : public ::testing::Test {
protected:
    // The engine member already exists when this runs. The screen size is set before the canvas is
    // created so that the canvas starts at scale 1.
    void SetUp() override {
        Screen::setSize(1080, 1920);
        canvas = Canvas::create();
    }
    // Without a parent the node goes directly under the canvas, whose rectangle is 0..1080 by
    // 0..1920.
    RectTransform* make(const char* name, RectTransform* parent = nullptr) {
        return RectTransform::of(UiNode::create(name, parent ? parent->node() : canvas->node()));
    }

    Engine engine;
    Canvas* canvas = nullptr;
};

struct PlacementCase {
    const char* name;
    std::function<void(RectTransform&)> place;
    Corners expected;
};

class Placement : public RectTransformTest, public ::testing::WithParamInterface<PlacementCase> {};

// Every case starts from a new default rectangle, so it sets only what differs: anchors and pivot
// in the middle, 100 by 100 units.
TEST_P(Placement, GivesHandComputedWorldCorners) {
    RectTransform* rect = make("n");
    GetParam().place(*rect);
    expectCorners(rect->worldCorners(), GetParam().expected);
}

// The untouched default gives the base numbers: a centre of (540, 960) with 50 units on each side
// is 490..590 by 910..1010.
const PlacementCase kPlacementCases[] = {
    {"CentredDefault", [](RectTransform&) {}, box(490, 910, 590, 1010)},
    {"StretchWithOffsets",
     [](RectTransform& r) {
         // With anchors on the parent's corners, each offset is added to its own corner: the right
         // edge is 1080 - 30 = 1050 and the top 1920 - 40 = 1880.
         r.setAnchors({0, 0}, {1, 1});
         r.setOffsetMin({10, 20});
         r.setOffsetMax({-30, -40});
     },
     box(10, 20, 1050, 1880)},
    {"TopLeftPivotBelowTheTop",
     [](RectTransform& r) {
         // The pivot is the rectangle's top-left corner and is placed from the parent's top-left:
         // (0 + 50, 1920 - 60). The 200 by 100 size then extends right and down from (50, 1860).
         r.setAnchors({0, 1}, {0, 1});
         r.setPivot({0, 1});
         r.setSizeDelta({200, 100});
         r.setAnchoredPosition({50, -60});
     },
     box(50, 1760, 250, 1860)},
    {"HorizontalStretchWithOffPivot",
     [](RectTransform& r) {
         // Vertically both anchors meet at 960, so 40 is the real height; the bottom pivot is
         // lifted by 10 to 970.
         r.setAnchors({0, 0.5f}, {1, 0.5f});
         r.setPivot({0.25f, 0});
         r.setSizeDelta({-100, 40});
         r.setAnchoredPosition({0, 10});
     },
     // The anchors span 0..1080; the pivot sits a quarter along, so the 100
     // units lost split 25 left and 75 right.
     box(25, 970, 1005, 1010)},
    {"InsetFromLeft", [](RectTransform& r) { r.setInsetAndSizeFromParentEdge(Edge::Left, 10, 200); },
     box(10, 910, 210, 1010)},
    {"InsetFromRight", [](RectTransform& r) { r.setInsetAndSizeFromParentEdge(Edge::Right, 10, 200); },
     box(870, 910, 1070, 1010)},
    {"InsetFromTop", [](RectTransform& r) { r.setInsetAndSizeFromParentEdge(Edge::Top, 30, 120); },
     box(490, 1770, 590, 1890)},
    {"InsetFromBottomWithOffPivot",
     [](RectTransform& r) {
         // The inset fixes the bottom at 30 and the top at 150 whatever the pivot is. The
         // horizontal axis is not touched by the call, so the pivot stays at x 540 and the left
         // edge is 540 - 0.3 * 100 = 510.
         r.setPivot({0.3f, 0.8f});
         r.setInsetAndSizeFromParentEdge(Edge::Bottom, 30, 120);
     },
     box(510, 30, 610, 150)},
    {"InsetOnBothAxes",
     [](RectTransform& r) {
         // Each call changes one axis only, so the second must leave the first one's result, x
         // 780..1080, alone.
         r.setInsetAndSizeFromParentEdge(Edge::Right, 0, 300);
         r.setInsetAndSizeFromParentEdge(Edge::Top, 0, 150);
     },
     box(780, 1770, 1080, 1920)},
    {"SizeWithStretchedAnchors",
     [](RectTransform& r) {
         // The anchors span 1080 by 960, yet the result must be exactly 500 by 100: the setter has
         // to make up for the stretch, with a width delta of 500 - 1080 = -580.
         r.setAnchors({0, 0}, {1, 0.5f});
         r.setSizeWithCurrentAnchors(Axis::Horizontal, 500);
         r.setSizeWithCurrentAnchors(Axis::Vertical, 100);
     },
     // The pivot stays at the anchors' centre (540, 480).
     box(290, 430, 790, 530)},
    {"LocalPositionMovesThePivot",
     [](RectTransform& r) {
         r.setPivot({0, 0});
         // The canvas's local origin is its bottom-left corner.
         r.setLocalPosition({40, 60});
     },
     box(40, 60, 140, 160)},
};

// The case name becomes part of the test name, so GoogleTest needs it to be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(RectTransform, Placement, ::testing::ValuesIn(kPlacementCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(RectTransformTest, OffsetsAreTheCornersRelativeToTheirAnchors) {
    RectTransform* rect = make("n");
    rect->setAnchors({0.2f, 0.1f}, {0.6f, 0.3f});
    rect->setPivot({0.75f, 0.25f});
    // The two offsets are set one after the other, and the checks below show that setting the
    // second does not disturb the first, even with an off-centre pivot.
    rect->setOffsetMin({-8, 6});
    rect->setOffsetMax({12, -4});
    EXPECT_EQ(rect->offsetMin(), Vec2(-8, 6));
    EXPECT_EQ(rect->offsetMax(), Vec2(12, -4));
    // Anchors at x 216..648 and y 192..576 of the canvas.
    expectCorners(rect->worldCorners(), box(208, 198, 660, 572));
    EXPECT_NEAR(rect->rect().width, 452, 1e-3f);
    // The local rectangle is measured from the pivot, so its left edge lies three quarters of the
    // width, 339 units, to the left of zero.
    EXPECT_NEAR(rect->rect().x, -0.75f * 452, 1e-3f);
}

TEST_F(RectTransformTest, NestedStretchFollowsItsParent) {
    RectTransform* panel = make("panel");
    panel->setAnchors({0, 0}, {1, 1});
    panel->setOffsetMin({100, 200});
    panel->setOffsetMax({-100, -200});
    RectTransform* row = make("row", panel);
    row->setAnchors({0, 1}, {1, 1});
    row->setPivot({0.5f, 1});
    row->setSizeDelta({-20, 80});
    row->setAnchoredPosition({0, -50});
    // The panel spans 100..980 by 200..1720. The row is 880 - 20 = 860 wide and centred in it, and
    // its top is 1720 - 50 = 1670.
    expectCorners(row->worldCorners(), box(110, 1590, 970, 1670));

    // Only the panel changes: its top drops by 200 to 1520, and the row must follow without being
    // touched itself.
    panel->setOffsetMax({-100, -400});
    expectCorners(row->worldCorners(), box(110, 1390, 970, 1470));
}

TEST_F(RectTransformTest, RotatedAndScaledParentCarriesItsChildren) {
    RectTransform* parent = make("parent");
    parent->setSizeDelta({200, 100});
    parent->setLocalRotation(90);
    parent->setLocalScale({2, 2});
    RectTransform* child = make("child", parent);
    child->setSizeDelta({20, 20});
    child->setAnchoredPosition({10, 0});

    // The child's pivot is 10 units right of the parent's pivot, doubled and
    // turned a quarter counter-clockwise: 20 units up from (540, 960).
    EXPECT_NEAR(child->worldPosition().x, 540, 1e-3f);
    EXPECT_NEAR(child->worldPosition().y, 980, 1e-3f);
    const Corners corners = child->worldCorners();
    // The corner is (-10, -10) from the child's pivot. Doubled it is (-20, -20), and the quarter
    // turn makes it (20, -20), which is added to (540, 980).
    EXPECT_NEAR(corners[0].x, 560, 1e-3f); // bottom-left ends up at the right
    EXPECT_NEAR(corners[0].y, 960, 1e-3f);
    EXPECT_NEAR(corners[2].x, 520, 1e-3f);
    EXPECT_NEAR(corners[2].y, 1000, 1e-3f);
    EXPECT_EQ(child->lossyScale(), Vec2(2, 2));

    // An arbitrary point goes to local space and back, so the inverse has to undo rotation, scale
    // and offset together.
    const Vec2 world{533, 991};
    const Vec2 back = child->localToWorld(child->worldToLocal(world));
    EXPECT_NEAR(back.x, world.x, 1e-3f);
    EXPECT_NEAR(back.y, world.y, 1e-3f);
}

TEST_F(RectTransformTest, WorldPositionSetterLandsThePivotThere) {
    RectTransform* parent = make("parent");
    parent->setLocalScale({0.5f, 0.5f});
    parent->setAnchoredPosition({100, 0});
    RectTransform* child = make("child", parent);
    child->setWorldPosition({700, 1000});
    EXPECT_NEAR(child->worldPosition().x, 700, 1e-3f);
    EXPECT_NEAR(child->worldPosition().y, 1000, 1e-3f);
    // The parent's pivot is at (640, 960). The target is (60, 40) away, and at half scale that
    // takes (120, 80) of the child's own units.
    EXPECT_NEAR(child->anchoredPosition().x, 120, 1e-3f);
    EXPECT_NEAR(child->anchoredPosition().y, 80, 1e-3f);
}

TEST_F(RectTransformTest, CachedPlacementFollowsAncestorsThroughPlainNodes) {
    RectTransform* outer = make("outer");
    // A node without a rectangle breaks the chain: the leaf finds no parent rectangle, although
    // one exists further up.
    Node* plain = Node::create("plain", outer->node());
    RectTransform* leaf = RectTransform::of(UiNode::create("leaf", plain));
    EXPECT_EQ(leaf->parentRect(), nullptr);
    EXPECT_EQ(leaf->worldPosition(), Vec2(0, 0)) << "a UI node under a plain node is placed as a root";

    RectTransform* inner = make("inner", outer);
    RectTransform* child = make("child", inner);
    const uint64_t before = child->version();
    EXPECT_EQ(child->worldPosition(), Vec2(540, 960));

    outer->setAnchoredPosition({10, 20});
    // The version is read before the position, so a change two levels up must show in it before
    // the placement is worked out again.
    EXPECT_NE(child->version(), before);
    EXPECT_EQ(child->worldPosition(), Vec2(550, 980));
    // A second change while the child is stale still shows in its placement.
    outer->setAnchoredPosition({30, 40});
    EXPECT_EQ(child->worldPosition(), Vec2(570, 1000));

    const uint64_t settled = child->version();
    EXPECT_EQ(child->version(), settled) << "reading does not change the version";
    outer->setAnchoredPosition({30, 40});
    EXPECT_EQ(child->version(), settled) << "setting the same value is no change";
}

TEST_F(RectTransformTest, ReparentingRecomputesTheSubtree) {
    RectTransform* left = make("left");
    left->setAnchoredPosition({-300, 0});
    RectTransform* right = make("right");
    right->setAnchoredPosition({300, 0});
    RectTransform* row = make("row", left);
    RectTransform* grandchild = make("grandchild", row);
    EXPECT_EQ(grandchild->worldPosition(), Vec2(240, 960));
    const uint64_t before = grandchild->version();

    // Only the row is moved, and it keeps its local placement rather than its world position, so
    // the grandchild goes from 540 - 300 to 540 + 300.
    row->node()->setParent(right->node());
    EXPECT_NE(grandchild->version(), before);
    EXPECT_EQ(grandchild->worldPosition(), Vec2(840, 960));
}

TEST_F(RectTransformTest, ANodeThatLosesItsRectangleIsNoUiNodeAndItsChildrenArePlacedAsRoots) {
    RectTransform* parent = make("parent");
    parent->setAnchoredPosition({100, 0});
    RectTransform* child = make("child", parent);
    EXPECT_EQ(child->worldPosition(), Vec2(640, 960));

    // The removal is checked after a frame has run. From here the parent pointer is not used; the
    // node is reached through the child.
    Component::destroy(parent);
    engine.tick(1.0 / 30);
    EXPECT_EQ(RectTransform::of(child->node()->parent()), nullptr);
    EXPECT_EQ(child->parentRect(), nullptr);
    EXPECT_EQ(child->worldPosition(), Vec2(0, 0));
}

TEST_F(RectTransformTest, GlobalVersionSeesEveryVisibleChange) {
    RectTransform* a = make("a");
    RectTransform* b = make("b");
    // The changes run in this order and build on each other: activating counts as a change only
    // after deactivating, and b can move to index 0 because it was created after a.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"move", [&] { a->setAnchoredPosition({5, 5}); }},
        {"deactivate", [&] { a->node()->setActive(false); }},
        {"activate", [&] { a->node()->setActive(true); }},
        {"reorder", [&] { b->node()->setSiblingIndex(0); }},
        {"reparent", [&] { b->node()->setParent(a->node()); }},
        {"add child", [&] { make("c", a); }},
    };
    for (const auto& [name, change] : changes) {
        const uint64_t before = RectTransform::globalVersion();
        change();
        EXPECT_GT(RectTransform::globalVersion(), before) << name;
    }
}

// Width and height are in pixels, scale is pixels per canvas unit, and size is in units.
struct CanvasCase {
    int width, height;
    float scale;
    Vec2 size;
    // Where the column starts, in units from the screen's left edge.
    float left = 0;
};

class CanvasFit : public ::testing::TestWithParam<CanvasCase> {};

TEST_P(CanvasFit, ShowsTheWholeDesignWidth) {
    const CanvasCase& c = GetParam();
    Screen::setSize(c.width, c.height);
    Engine engine;
    Canvas* canvas = Canvas::create();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), c.scale);
    EXPECT_EQ(canvas->size(), c.size);
    EXPECT_NEAR(canvas->left(), c.left, 1e-3f);
    // In world units the column starts at c.left but its bottom is always 0, so spare room on a
    // wide screen shows only in x.
    expectCorners(RectTransform::of(canvas->node())->worldCorners(),
                  box(c.left, 0, c.left + c.size.x, c.size.y));
    // The column is centred: as much screen is left of it as right of it.
    EXPECT_NEAR(c.left * 2 + c.size.x, c.width / c.scale, 1e-2f);

    // The screen's top-left pixel is the world's top-left corner; y flips.
    const Vec2 topLeft = canvas->screenToCanvas({0, 0});
    EXPECT_NEAR(topLeft.y, c.size.y, 1e-3f);
    // A quarter across and an eighth down. On a 1280 by 720 screen this is pixel (320, 90), which
    // becomes (853.3, 1680): x counts from the screen's left edge, not from the column's.
    const Vec2 pixel{static_cast<float>(c.width) / 4, static_cast<float>(c.height) / 8};
    const Vec2 units = canvas->screenToCanvas(pixel);
    EXPECT_NEAR(units.x, c.width / c.scale / 4, 1e-3f);
    EXPECT_NEAR(units.y, c.size.y * 7 / 8, 1e-2f);
    const Vec2 back = canvas->canvasToScreen(units);
    EXPECT_NEAR(back.x, pixel.x, 1e-3f);
    EXPECT_NEAR(back.y, pixel.y, 1e-3f);
}

// Each scale is the smaller of width / 1080 and height / 1920. Taller screens gain canvas height:
// 720 by 1600 gives 1600 / (2/3) = 2400. Wider ones keep 1080 by 1920 and get margins: 1280 /
// 0.375 leaves 3413.3 units, and half of the surplus over 1080 is 3500 / 3.
INSTANTIATE_TEST_SUITE_P(Canvas, CanvasFit,
                         ::testing::Values(CanvasCase{540, 960, 0.5f, {1080, 1920}},
                                           CanvasCase{1080, 1920, 1, {1080, 1920}},
                                           CanvasCase{1080, 2400, 1, {1080, 2400}},
                                           CanvasCase{720, 1600, 2.0f / 3, {1080, 2400}},
                                           CanvasCase{720, 1280, 2.0f / 3, {1080, 1920}},
                                           CanvasCase{1280, 720, 0.375f, {1080, 1920}, 3500.0f / 3},
                                           CanvasCase{1920, 1080, 0.5625f, {1080, 1920}, 3500.0f / 3},
                                           CanvasCase{1200, 1920, 1, {1080, 1920}, 60}));

TEST(CanvasResize, FollowsTheScreenAndMovesStretchedChildren) {
    Screen::setSize(1080, 1920);
    Engine engine;
    Canvas* canvas = Canvas::create();
    RectTransform* bar = RectTransform::of(UiNode::create("bar", canvas->node()));
    bar->setAnchors({0, 1}, {1, 1});
    bar->setPivot({0.5f, 1});
    bar->setSizeDelta({0, 100});
    EXPECT_EQ(bar->worldCorners()[1], Vec2(0, 1920));

    Screen::setSize(540, 1200);
    // The canvas is checked after a frame has run. At scale 0.5 the new height is 1200 / 0.5 =
    // 2400, and the bar anchored to the top moves up with it.
    engine.tick(1.0 / 30);
    EXPECT_EQ(canvas->size(), Vec2(1080, 2400));
    EXPECT_EQ(bar->worldCorners()[1], Vec2(0, 2400));
}

TEST(ColorHex, ParsesAndPrints) {
    // The hash is optional and either letter case is read. Printing uses upper case and leaves out
    // the alpha when it is full.
    EXPECT_EQ(Color::fromHex("#FF8000").toHex(), "#FF8000");
    EXPECT_EQ(Color::fromHex("336699cc").toHex(), "#336699CC");
    const Color c = Color::fromHex("#ff0080");
    EXPECT_FLOAT_EQ(c.r, 1);
    EXPECT_FLOAT_EQ(c.g, 0);
    EXPECT_NEAR(c.b, 128.0f / 255, 1e-6f);
    EXPECT_FLOAT_EQ(c.a, 1);

    LogCapture log;
    // Five digits and a non-hex digit both fall back to white, with exactly one error logged for
    // each.
    EXPECT_EQ(Color::fromHex("#12345"), Color::white());
    EXPECT_EQ(Color::fromHex("#GG0000"), Color::white());
    EXPECT_TRUE(log.contains(LogLevel::Error, "\"#GG0000\""));
    EXPECT_EQ(log.count(LogLevel::Error), 2);
}

} // namespace
