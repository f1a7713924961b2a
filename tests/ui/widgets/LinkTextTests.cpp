/*
 * Checks how link and picture markup in a text is rewritten, laid out and clicked. The
 * parameterised tests cover the two pure steps, turning markup into coloured text with link
 * positions and deciding which targets open; the LinkTextTest cases build real text components,
 * take link boxes from links() and click at points inside or outside them. Positions run through
 * three scales: bytes of the UTF-8 string, UTF-16 units, and vertices at four per unit.
 * UrlOpener's recorder and RichText::funLoadSprite are shared static hooks, so whoever sets one
 * must clear it again.
 */
#include "engine/core/LogCapture.h"
#include "engine/device/UrlOpener.h"
#include "engine/res/Sprite.h"
#include "engine/res/Texture.h"
#include "engine/res/UiTemplate.h"
#include "engine/text/Utf16.h"
#include "engine/ui/Image.h"
#include "tests/engine/ui/InteractionScene.h"
#include "ui/widgets/HyperlinkText.h"
#include "ui/widgets/MarkupPattern.h"
#include "ui/widgets/RichText.h"

#include <gtest/gtest.h>

namespace {

// One input with the rewritten text and the links expected in it, in order of appearance.
struct RewriteCase {
    const char* text;
    const char* output;
    // `firstUnit` counts in the output, colour tags included: in "Go <color=#e052db>here" it is 3
    // + 15 = 18. `target` is kept as written, with its leading grave mark if it has one.
    struct Link {
        int32_t firstUnit;
        std::string target;
        std::string text;
    };
    std::vector<Link> links;
};

class RewriteTest : public ::testing::TestWithParam<RewriteCase> {};

// Link positions count UTF-16 units: "…" and "é" are three and two bytes but one unit each.
TEST_P(RewriteTest, LinksBecomeColouredTextAtTheirUnitIndices) {
    const RewriteCase& c = GetParam();
    const MarkupPattern pattern = MarkupPattern::link("<src=", "</src>");
    std::string builder;
    std::vector<LinkInfo> links;
    EXPECT_EQ(LinkedText::GetOutputText(c.text, pattern, RichText::linkColour, builder, links), c.output);
    // An assertion that stops the test, because the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(links.size(), c.links.size());
    const std::string_view output(c.output);
    for (size_t i = 0; i < links.size(); ++i) {
        EXPECT_EQ(links[i].startIndex, 4 * c.links[i].firstUnit);
        EXPECT_EQ(links[i].name, c.links[i].target);
        // endIndex is the link's last vertex, inclusive, hence the + 1. For "here" at unit 18,
        // startIndex is 72 and an endIndex of 87 gives 88 / 4 - 18 = 4 units.
        const int32_t units = (links[i].endIndex + 1) / 4 - c.links[i].firstUnit;
        // The unit index must become a byte offset before it can cut the UTF-8 output; the prefix
        // is then measured in units again.
        EXPECT_EQ(utf16Prefix(output.substr(utf8Offset(output, c.links[i].firstUnit)), units),
                  c.links[i].text);
    }
}

// The second link's 49 includes the first link's tags: 18 + 4 for "here", 8 for "</color>", 4 for
// " or ", then 15 for its own opening tag. Other markup, such as <b>, passes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, RewriteTest,
    ::testing::Values(RewriteCase{"Plain text, <b>no</b> links.", "Plain text, <b>no</b> links.", {}},
                      RewriteCase{"Go <src=`a>here</src> or <src=b>there</src>.",
                                  "Go <color=#e052db>here</color> or <color=#e052db>there</color>.",
                                  {{18, "`a", "here"}, {49, "b", "there"}}},
                      RewriteCase{"Caf\xC3\xA9 \xE2\x80\xA6 <src=x>here</src>",
                                  "Caf\xC3\xA9 \xE2\x80\xA6 <color=#e052db>here</color>",
                                  {{22, "x", "here"}}},
                      // Single-line mode: the link text may span a line break.
                      RewriteCase{
                          "<src=x>he\nre</src>", "<color=#e052db>he\nre</color>", {{15, "x", "he\nre"}}}));

// Texts on an interaction scene, with opened addresses collected in `opened` by the recorder
// instead of being passed on.
class LinkTextTest : public InteractionScene {
protected:
    void SetUp() override {
        InteractionScene::SetUp();
        UrlOpener::setRecorder([this](const std::string& url) { opened.push_back(url); });
    }
    // The recorder holds `this`, and a test's sprite loader may hold that test's locals. Both
    // hooks are static and would outlive them, so a later test could call into a dead object.
    void TearDown() override {
        UrlOpener::setRecorder({});
        RichText::funLoadSprite = nullptr;
    }

    template <class T>
    T* textBox(float width, float height, const std::string& text) {
        T* component = box("Text", nullptr, 40, 1000, width, height)->node()->addComponent<T>();
        component->setFont("sans");
        component->setFontSize(40);
        component->setText(text);
        return component;
    }
    // Returns the targets in the order raised, so a click that raised its link twice would show as
    // two entries. The listener refers to the local list and has to be removed before returning.
    std::vector<std::string> targetsOfClickAt(LinkedText& text, Vec2 local) {
        std::vector<std::string> targets;
        const int listener =
            text.onHrefClick().add([&](const std::string& target) { targets.push_back(target); });
        text.clickAt(local);
        text.onHrefClick().remove(listener);
        return targets;
    }
    std::vector<std::string> opened;

    // The middle of the glyph of UTF-16 unit `index`, in local coordinates.
    static Vec2 glyphCentre(LinkedText& text, int32_t index) {
        // Needs an index within the text, as nothing checks it. Unit 3, say, owns vertices 12 to
        // 15: 12 is its upper-left corner and 14 the lower-right, and the middle of that diagonal
        // is the glyph's centre.
        const std::vector<TextVertex> vertices = text.vertices();
        const TextVertex& upperLeft = vertices[static_cast<size_t>(index) * 4];
        const TextVertex& lowerRight = vertices[static_cast<size_t>(index) * 4 + 2];
        return {(upperLeft.x + lowerRight.x) / 2, (upperLeft.y + lowerRight.y) / 2};
    }
};

TEST_F(LinkTextTest, AWrappedLinkHasABoxPerLineAndEitherRaisesItOnce) {
    auto* text = textBox<RichText>(400, 400, "Read <src=target>the whole wrapped link text</src> now");
    const auto& links = text->links();
    ASSERT_EQ(links.size(), 1u);
    // At 400 wide the link breaks across two lines, and each line's part gets its own box.
    ASSERT_EQ(links[0].boxes.size(), 2u);
    for (const Rect& box : links[0].boxes)
        EXPECT_EQ(targetsOfClickAt(*text, box.center()), std::vector<std::string>{"target"});
    // A point 30 left of the link's first box, on the same line, falls on the plain text before it
    // and raises nothing.
    EXPECT_TRUE(
        targetsOfClickAt(*text, {links[0].boxes[0].xMin() - 30, links[0].boxes[0].center().y}).empty());
}

TEST_F(LinkTextTest, TheFirstLinksBoxRaisesOnlyTheFirstTarget) {
    // Wide enough to keep both links on one line, so the first box of each stands for the whole
    // link.
    auto* text = textBox<HyperlinkText>(1000, 200, "<a href=one@x.org>one</a> and <a href=two@x.org>two</a>");
    const auto& links = text->links();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(targetsOfClickAt(*text, links[0].boxes[0].center()), std::vector<std::string>{"one@x.org"});
    EXPECT_EQ(targetsOfClickAt(*text, links[1].boxes[0].center()), std::vector<std::string>{"two@x.org"});
}

// With byte offsets the box would start 4 glyphs too far on: "é" and "…" take 5 bytes, 2 units.
TEST_F(LinkTextTest, ALinkAfterNonAsciiTextBoxesItsOwnGlyphs) {
    auto* text = textBox<RichText>(1000, 200, "Caf\xC3\xA9 \xE2\x80\xA6 <src=x>link</src> tail");
    const auto& links = text->links();
    ASSERT_EQ(links.size(), 1u);
    ASSERT_EQ(links[0].boxes.size(), 1u);
    // Back from vertices to units: this is the "l" of "link", and three units on is its "k", so
    // both ends of the link are tested.
    const int32_t firstLinkUnit = links[0].startIndex / 4;
    EXPECT_TRUE(links[0].boxes[0].contains(glyphCentre(*text, firstLinkUnit)));
    EXPECT_TRUE(links[0].boxes[0].contains(glyphCentre(*text, firstLinkUnit + 3)));
    EXPECT_FALSE(links[0].boxes[0].contains(glyphCentre(*text, firstLinkUnit - 2)));
}

TEST_F(LinkTextTest, ALinkCutOffByTheRectangleHasNoBoxAndTakesNoClick) {
    // At font size 40, a height of 60 leaves no room for the second line, where the link is. Its
    // target carries the grave mark, so it is of the kind that would open if a click reached it.
    auto* text =
        textBox<RichText>(800, 60, "First line of text\nsecond line <src=`https://velnor.app>cut</src>");
    const auto& links = text->links();
    ASSERT_EQ(links.size(), 1u);
    // The link is still listed, only without boxes; code that reads boxes[0] has to allow for
    // this.
    EXPECT_TRUE(links[0].boxes.empty());
    EXPECT_FALSE(text->clickAt({150, -100}));
    EXPECT_TRUE(opened.empty());
}

TEST_F(LinkTextTest, PicturesReusePooledImagesAndSurplusOnesAreDisabled) {
    std::vector<std::string> loads;
    // Names the sprite by what follows the colon: "Atlas/atlas1:hall_ticket" becomes
    // "hall_ticket". Without a colon, find gives npos, and npos + 1 wraps to 0, keeping the whole
    // name. The name matters because reuse is decided by comparing it.
    RichText::funLoadSprite = [&](const std::string& name) {
        loads.push_back(name);
        auto texture = std::make_shared<Texture>(1, 1, std::vector<uint8_t>(4, 255));
        return std::make_shared<Sprite>(name.substr(name.find(':') + 1), texture, PixelRect{0, 0, 1, 1});
    };
    const std::string quad = "<quad name=Atlas/atlas1:hall_ticket size=40 width=1 />";
    auto* text = textBox<RichText>(1000, 200, "a " + quad + " b " + quad + " c " + quad);
    // A copy of the references, kept so that the images can be compared with the pool after the
    // text changes.
    const std::vector<Ref<Image>> pool = text->imagesPool();
    ASSERT_EQ(pool.size(), 3u);
    for (const Ref<Image>& image : pool) {
        ASSERT_TRUE(image->sprite());
        EXPECT_EQ(image->sprite()->name(), "hall_ticket");
        // The height comes from size=40, and the width is that size times width=1.
        EXPECT_EQ(image->rectTransform()->sizeDelta(), (Vec2{40, 40}));
    }
    text->links();
    // The first picture stands on the lower-left corner of its placeholder, unit 2.
    const TextVertex lowerLeft = text->vertices()[2 * 4 + 3];
    // The position is the picture's centre, so it lies half of 40, that is 20, right of and above
    // the corner.
    EXPECT_EQ(pool[0]->rectTransform()->anchoredPosition(), (Vec2{lowerLeft.x + 20, lowerLeft.y + 20}));

    text->setText("one <quad name=Atlas/atlas1:hall_menu size=30 width=1 />");
    // The pool does not shrink: one picture needs one image, so the first is reused and the other
    // two stay, disabled. Loads come to four, three for the first text and one for hall_menu.
    ASSERT_EQ(text->imagesPool().size(), 3u);
    EXPECT_EQ(text->imagesPool()[0].get(), pool[0].get());
    EXPECT_EQ(pool[0]->sprite()->name(), "hall_menu");
    EXPECT_TRUE(pool[0]->enabled());
    EXPECT_FALSE(pool[1]->enabled());
    EXPECT_FALSE(pool[2]->enabled());
    // A sprite is loaded only for an image whose sprite has another name.
    EXPECT_EQ(loads.size(), 4u);
}

// A target as it stands in the markup and the address expected to reach the opener.
struct OpenCase {
    const char* target;
    const char* opened; // null: nothing opened
};

class MarkedTargetTest : public ::testing::TestWithParam<OpenCase> {};

// Has no LinkTextTest fixture, so it sets its own recorder and clears it right after the call,
// before the list it refers to goes out of scope.
TEST_P(MarkedTargetTest, OnlyGraveMarkedTargetsWithoutAnAtSignOpenWithoutTheMarker) {
    std::vector<std::string> opened;
    UrlOpener::setRecorder([&](const std::string& url) { opened.push_back(url); });
    RichText::openMarkedTarget(GetParam().target);
    UrlOpener::setRecorder({});
    if (GetParam().opened)
        EXPECT_EQ(opened, std::vector<std::string>{GetParam().opened});
    else
        EXPECT_TRUE(opened.empty());
}

// The mark alone is not enough: an address with an at sign is refused despite it, and a mark with
// nothing after it opens nothing.
INSTANTIATE_TEST_SUITE_P(Cases, MarkedTargetTest,
                         ::testing::Values(OpenCase{"`https://velnor.app/licence",
                                                    "https://velnor.app/licence"},
                                           OpenCase{"https://velnor.app/licence", nullptr},
                                           OpenCase{"`writers@velnor.app", nullptr}, OpenCase{"`", nullptr}));

TEST_F(LinkTextTest, AHyperlinkClickLogsAndOpensTheWritersMailOnlyWhileEnabled) {
    LogCapture log;
    auto* text = textBox<HyperlinkText>(1000, 200, "Write to <a href=writers@velnor.app>us</a>");
    // Taken once and used for both clicks, so that the second differs from the first only in the
    // component being disabled.
    const Vec2 link = text->links()[0].boxes[0].center();
    text->clickAt(link);
    ASSERT_EQ(opened.size(), 1u);
    // rfind from position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(opened[0].rfind("mailto:writers@velnor.app?", 0), 0u) << opened[0];
    EXPECT_NE(opened[0].find("subject=To%20be%20a%20writer"), std::string::npos) << opened[0];
    EXPECT_TRUE(log.contains(LogLevel::Info, "超链接信息：writers@velnor.app"));

    text->setEnabled(false);
    text->clickAt(link);
    // Still the one address from the first click: the disabled text added none.
    EXPECT_EQ(opened.size(), 1u);
}

// Goes the whole way from a parsed template through pointer events to the opener, where the other
// tests call clickAt directly.
TEST_F(LinkTextTest, ARealTapOnATemplateLinkReachesTheOpener) {
    LogCapture log;
    const auto linkTemplate = UiTemplate::parse(
        "Links",
        R"({"name": "Links", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, "children": [
      {"name": "Line", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                "anchoredPosition": [40, 1000], "sizeDelta": [1000, 100]},
       "components": [{"component": "RichText", "font": "sans", "fontSize": 40,
                       "text": "See <src=`https://velnor.app/privacy>privacy</src>"}]}]})");
    ASSERT_NE(linkTemplate, nullptr);
    Node* line = linkTemplate->instantiate(canvas->node())->find("Line");
    step();
    auto* text = line->getComponent<RichText>();
    const Rect box = text->links()[0].boxes[0];
    // The box is in the text's local coordinates. With anchors and pivot at the lower left, the
    // text's origin lies at its anchored position, so adding 40 and 1000 gives the point on the
    // canvas.
    down(40 + box.center().x, 1000 + box.center().y);
    step();
    up(40 + box.center().x, 1000 + box.center().y);
    step();
    EXPECT_EQ(opened, std::vector<std::string>{"https://velnor.app/privacy"});
    EXPECT_EQ(log.count(LogLevel::Error), 0);
}

} // namespace
