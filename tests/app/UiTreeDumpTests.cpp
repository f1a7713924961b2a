/*
 * Builds a small UI tree by hand and checks the JSON that UiTreeDump makes of it. The fixture
 * creates the same canvas for each test; a test then changes the screen, adds components or writes
 * a file, takes a new dump and looks up nodes by their full path. A dump is a snapshot, so each
 * change needs another call before it can be seen. Positions are set with y pointing up but
 * reported from the top left with y pointing down, which is why the expected numbers differ from
 * those in the setup.
 */
#include "app/UiTreeDump.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/device/Screen.h"
#include "engine/res/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiNode.h"
#include "tests/engine/device/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// Where the anchors differ on an axis, the size is added to the parent's size: -100 across a
// canvas of 1080 gives a width of 980. Where they coincide, it is the size itself.
RectTransform* place(Node* node, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size) {
    RectTransform* rect = RectTransform::of(node);
    rect->setAnchors(anchorMin, anchorMax);
    rect->setPivot(pivot);
    rect->setAnchoredPosition(position);
    rect->setSizeDelta(size);
    return rect;
}

// A bar along the top, one along the bottom, and a masked body between them
// whose page reaches far beyond the mask.
class UiTreeDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::setSize(540, 960);
        Canvas* canvas = Canvas::create("Screen");
        Node* topBar = UiNode::create("TopBar", canvas->node());
        place(topBar, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 240});
        title = UiNode::create("Title", topBar);
        // Anchored and pivoted at the bar's top left corner, so 20 units down is written as -20
        // and appears in the dump as y 20.
        place(title, {0, 1}, {0, 1}, {0, 1}, {40, -20}, {1000, 70});
        Node* bottomBar = UiNode::create("BottomBar", canvas->node());
        place(bottomBar, {0, 0}, {1, 0}, {0.5f, 0}, {0, 50}, {-100, 200});
        Node* body = UiNode::create("Body", canvas->node());
        body->addComponent<RectMask>();
        RectTransform* bodyRect = place(body, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        // The two offsets replace the zero position and size given just before. They are insets
        // from the canvas's corners: 24 at each side, 250 at the bottom and 240 at the top.
        bodyRect->setOffsetMin({24, 250});
        bodyRect->setOffsetMax({-24, -240});
        Node* page = UiNode::create("Page", body);
        // Its top lies 100 units above the body's top, as in a page that has been scrolled: 240 -
        // 100 = 140 in the dump.
        place(page, {0, 1}, {1, 1}, {0.5f, 1}, {0, 100}, {0, 5000});
        Node* hidden = UiNode::create("Hidden", canvas->node());
        UiNode::create("Inside", hidden);
        // Only the parent is switched off. The child keeps its own setting, yet has to be reported
        // as inactive.
        hidden->setActive(false);
    }

    // A member, so it exists before SetUp creates the first node, and each test gets a new one.
    Engine engine;
    Node* title = nullptr;
};

// Takes the whole path, not an ending. A missing node is recorded as a failure, and the static
// empty object keeps the returned reference valid. Otherwise the result refers into `dump`, which
// must outlive it.
const Json& entry(const Json& dump, const std::string& path) {
    for (const auto& node : dump["nodes"])
        if (node["path"] == path)
            return node;
    ADD_FAILURE() << "no node " << path << " in the dump";
    static const Json none = Json::object();
    return none;
}

TEST_F(UiTreeDumpTest, RectanglesAreDesignUnitsFromTheTopLeftAtEveryScreenShape) {
    struct Case {
        int width, height;
        // The canvas height, and what depends on it: the bottom bar's top and the body's height.
        float canvasHeight, bottomBarY, bodyHeight;
    };
    // The canvas is 1080 units wide in both cases, so 540 x 960 has the scale 0.5 and a height of
    // 1920. The bar's top is the height less 50 + 200, giving 1670 and 2150; the body's height is
    // the height less 250 + 240, giving 1430 and 1910.
    const Case cases[] = {
        {540, 960, 1920, 1670, 1430},
        {1080, 2400, 2400, 2150, 1910},
    };
    for (const auto& c : cases) {
        Screen::setSize(c.width, c.height);
        // No frame is run after the size change, so the dump itself has to reflect the new layout.
        const Json dump = UiTreeDump::describe(engine);
        SCOPED_TRACE(c.width);
        // An ordered JSON object compares its members in sequence, so the expected values must
        // list their keys in the order of the dump.
        EXPECT_EQ(dump["screen"], (Json{{"width", c.width}, {"height", c.height}}));
        EXPECT_EQ(dump["canvas"]["height"], c.canvasHeight);
        const auto rect = [&](const std::string& path) { return entry(dump, path)["rect"]; };
        EXPECT_EQ(rect("Screen"), (Json{{"x", 0}, {"y", 0}, {"width", 1080}, {"height", c.canvasHeight}}));
        EXPECT_EQ(rect("Screen/TopBar"), (Json{{"x", 0}, {"y", 0}, {"width", 1080}, {"height", 240}}));
        EXPECT_EQ(rect("Screen/TopBar/Title"), (Json{{"x", 40}, {"y", 20}, {"width", 1000}, {"height", 70}}));
        EXPECT_EQ(rect("Screen/BottomBar"),
                  (Json{{"x", 50}, {"y", c.bottomBarY}, {"width", 980}, {"height", 200}}));
        EXPECT_EQ(rect("Screen/Body"),
                  (Json{{"x", 24}, {"y", 240}, {"width", 1032}, {"height", c.bodyHeight}}));
        // The mask clips what is drawn, not the rectangle.
        EXPECT_EQ(rect("Screen/Body/Page"), (Json{{"x", 24}, {"y", 140}, {"width", 1032}, {"height", 5000}}));
    }
}

TEST_F(UiTreeDumpTest, ListsInactiveNodesAndNodesOffTheCanvas) {
    Node::create("NativeReceiver");
    const Json dump = UiTreeDump::describe(engine);
    EXPECT_EQ(entry(dump, "Screen/TopBar")["active"], true);
    EXPECT_EQ(entry(dump, "Screen/Hidden")["active"], false);
    const Json& inside = entry(dump, "Screen/Hidden/Inside");
    EXPECT_EQ(inside["name"], "Inside");
    EXPECT_EQ(inside["active"], false);
    EXPECT_TRUE(inside.contains("rect"));
    // Comparing the whole object also proves that a node off the canvas has no rectangle.
    EXPECT_EQ(entry(dump, "NativeReceiver"),
              (Json{{"name", "NativeReceiver"}, {"path", "NativeReceiver"}, {"active", true}}));
}

TEST_F(UiTreeDumpTest, TextIsWhatFitsInItsRectangle) {
    // The rectangle holds one line of the two. The characters before the cut
    // take more bytes than text units, so a cut counted in bytes falls short.
    Text* text = title->addComponent<Text>();
    text->setFont("sans");
    text->setFontSize(40);
    // The first line has 32 characters. The apostrophe and the ellipsis take three bytes each in
    // UTF-8, which makes 36 bytes, so a cut after 32 bytes would end at "Book On".
    text->setText("The Keeper’s Daughter, Book One…\nThe Harbour Wall");
    EXPECT_EQ(entry(UiTreeDump::describe(engine), "Screen/TopBar/Title")["text"],
              "The Keeper’s Daughter, Book One…");

    RectTransform::of(title)->setSizeDelta({1000, 200});
    text->setColor(Color::fromHex("#CED0D180"));
    const Json dump = UiTreeDump::describe(engine);
    const Json& shown = entry(dump, "Screen/TopBar/Title");
    EXPECT_EQ(shown["text"], "The Keeper’s Daughter, Book One…\nThe Harbour Wall");
    // The alpha part, 80, is left out of the reported colour.
    EXPECT_EQ(shown["color"], "#CED0D1");
    EXPECT_EQ(shown["fontSize"], 40);
}

TEST_F(UiTreeDumpTest, ShowsTogglesImagesAndGroupsOfEnabledComponents) {
    Node* toggleNode = UiNode::create("AutoUnlock", title->parent());
    toggleNode->addComponent<Toggle>()->setIsOn(true);
    Image* image = toggleNode->addComponent<Image>();
    auto texture = std::make_shared<Texture>(1, 1, std::vector<uint8_t>(4, 255));
    image->setSprite(std::make_shared<Sprite>("check", texture, PixelRect{0, 0, 1, 1}));
    image->setColor(Color::fromHex("#5E81AC80"));
    // 0.25 is exact in binary, so the value survives the step from float to double and can be
    // compared for equality.
    title->parent()->addComponent<CanvasGroup>()->setAlpha(0.25f);
    Image* plain = title->addComponent<Image>();
    plain->setColor(Color::fromHex("#15151D"));

    // `toggle` below refers into this dump and must not be used once the variable is assigned
    // again.
    Json dump = UiTreeDump::describe(engine);
    const Json& toggle = entry(dump, "Screen/TopBar/AutoUnlock");
    EXPECT_EQ(toggle["isOn"], true);
    EXPECT_EQ(toggle["image"], (Json{{"sprite", "check"}, {"color", "#5E81AC"}}));
    EXPECT_EQ(entry(dump, "Screen/TopBar")["groupAlpha"], 0.25);
    EXPECT_EQ(entry(dump, "Screen/TopBar/Title")["image"], (Json{{"color", "#15151D"}}));

    // Switches off the component and not the node: the entry stays in the dump and only its image
    // goes.
    plain->setEnabled(false);
    dump = UiTreeDump::describe(engine);
    EXPECT_FALSE(entry(dump, "Screen/TopBar/Title").contains("image"));
    EXPECT_FALSE(entry(dump, "Screen/BottomBar").contains("isOn"));
}

TEST_F(UiTreeDumpTest, WritesUtf8JsonAndReportsWhatItCannotWrite) {
    // A name that is not UTF-8 is written with a replacement character, not refused.
    UiNode::create("Bad\xff", title);
    TempFolder folder;
    ASSERT_TRUE(UiTreeDump::write(engine, folder / "tree.json").ok());
    // This parse throws on bytes that are not UTF-8, so it checks the encoding of the file as
    // well.
    const Json read = Json::parse(readBytes(folder / "tree.json"));
    // The three bytes are U+FFFD, the replacement character. It must appear in both the path and
    // the name.
    EXPECT_EQ(entry(read, "Screen/TopBar/Title/Bad\xEF\xBF\xBD")["name"], "Bad\xEF\xBF\xBD");

    // The parent folder does not exist and is not created. The error comes back as a status whose
    // message names the file.
    const DeviceStatus failed = UiTreeDump::write(engine, folder / "missing/tree.json");
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.error().message.find("missing/tree.json"), std::string::npos) << failed.error().message;
}

} // namespace
