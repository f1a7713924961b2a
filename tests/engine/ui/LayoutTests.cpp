/*
 * Builds small trees of layout groups, fitters and elements, has them laid out, and compares
 * rectangles with sums worked out by hand. Layout runs in two ways here: at once through
 * LayoutRebuilder::forceRebuild, or in the next frame through step() after a change. Text heights
 * depend on the font and the width, so the tests read preferredHeight() after layout and build
 * their expected values from it. Most tests start from column(), whose paddings and spacing are
 * the 30, 5 and 40 in the sums.
 */
#include "InteractionScene.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/Text.h"

#include <string>

namespace {

const std::string kParagraph =
    "The lamps along the quay were lit one by one, and the ferryman waited with his hat in his hands "
    "while the last of the passengers argued about the fare.";

// Asks for a fixed preferred height and counts how often it is asked.
class CountingElement : public Component, public ILayoutElement {
public:
    explicit CountingElement(float height)
        : m_height(height) {}

    float layoutValue(LayoutProperty property, Axis axis) override {
        // A negative value means that the element has no wish for this property. Such questions
        // are not counted.
        if (property != LayoutProperty::Preferred || axis != Axis::Vertical)
            return -1;
        ++reads;
        return m_height;
    }

    int reads = 0;

private:
    float m_height;
};

void expectRect(const Rect& actual, const Rect& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-3) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-3) << what;
}

class LayoutTest : public InteractionScene {
protected:
    // A column 600 wide hanging from the top-left corner of the canvas.
    RectTransform* column(VerticalLayoutGroup*& group) {
        RectTransform* rect = RectTransform::of(UiNode::create("content", canvas->node()));
        rect->setAnchors({0, 1}, {0, 1});
        // With anchor and pivot both at the top left, the column grows downwards and its top edge
        // stays put when the fitter changes its height.
        rect->setPivot({0, 1});
        rect->setAnchoredPosition({0, 0});
        // The height of 10 is a placeholder that the fitter replaces.
        rect->setSizeDelta({600, 10});
        group = rect->node()->addComponent<VerticalLayoutGroup>();
        // The order is left, right, top, bottom: children are 600 - 10 - 20 = 570 wide, and the
        // first one starts 30 below the top.
        group->setPadding({10, 20, 30, 40});
        group->setSpacing(5);
        group->setChildForceExpandHeight(false);
        rect->node()->addComponent<ContentSizeFitter>()->setVerticalFit(FitMode::PreferredSize);
        return rect;
    }
    RectTransform* row(const char* name, RectTransform* parent, float preferredHeight) {
        RectTransform* rect = RectTransform::of(UiNode::create(name, parent->node()));
        rect->node()->addComponent<LayoutElement>()->setPreferredHeight(preferredHeight);
        return rect;
    }
    Text* textRow(const char* name, RectTransform* parent, const std::string& content) {
        Text* text = UiNode::create(name, parent->node())->addComponent<Text>();
        text->setFont("serif");
        text->setFontSize(40);
        text->setText(content);
        return text;
    }
};

// Rectangles in canvas units: the column's top edge is the canvas top, y 1920.
TEST_F(LayoutTest, AnImmediateRebuildStacksShownChildrenAndFitsTheColumn) {
    VerticalLayoutGroup* group = nullptr;
    RectTransform* content = column(group);
    RectTransform* a = row("a", content, 100);
    // The hidden and the ignored row ask for large heights, so the sums below would be far off if
    // either were counted.
    row("hidden", content, 999)->node()->setActive(false);
    RectTransform* ignored = row("ignored", content, 300);
    ignored->node()->getComponent<LayoutElement>()->setIgnoreLayout(true);
    ignored->setSizeDelta({77, 77});
    RectTransform* b = row("b", content, 50);
    Text* text = textRow("text", content, kParagraph);

    LayoutRebuilder::forceRebuild(content);

    // The bottom edge of "a" is 1920 - 30 - 100 = 1790; "b" follows after the spacing, at 1790 - 5
    // - 50 = 1735.
    expectRect(a->worldRect(), {10, 1790, 570, 100}, "a");
    expectRect(b->worldRect(), {10, 1735, 570, 50}, "b");
    const float textHeight = text->preferredHeight();
    EXPECT_GT(textHeight, 100) << "the paragraph wraps at 570 units";
    expectRect(text->rectTransform()->worldRect(), {10, 1730 - textHeight, 570, textHeight}, "text");
    EXPECT_FLOAT_EQ(content->size().y, 30 + 100 + 5 + 50 + 5 + textHeight + 40);
    EXPECT_EQ(ignored->size(), Vec2(77, 77)) << "a child that ignores layout keeps its rectangle";

    // The column narrows: the text wraps into more lines and everything below moves.
    content->setSizeDelta({400, content->sizeDelta().y});
    LayoutRebuilder::forceRebuild(content);
    EXPECT_GT(text->preferredHeight(), textHeight);
    EXPECT_FLOAT_EQ(content->size().y, 30 + 100 + 5 + 50 + 5 + text->preferredHeight() + 40);
}

TEST_F(LayoutTest, ChildrenThatFitThemselvesAreStackedAtTheirNewSizeInOneRebuild) {
    VerticalLayoutGroup* group = nullptr;
    RectTransform* content = column(group);
    // The group now leaves heights alone and only places its children; their own fitters set the
    // heights. The fitters must be done before the group stacks, or the second text would be
    // placed by an old height.
    group->setChildControlHeight(false);
    Text* first = textRow("first", content, kParagraph);
    first->node()->addComponent<ContentSizeFitter>()->setVerticalFit(FitMode::PreferredSize);
    Text* second = textRow("second", content, "One line.");
    second->node()->addComponent<ContentSizeFitter>()->setVerticalFit(FitMode::PreferredSize);

    LayoutRebuilder::forceRebuild(content);

    const float h1 = first->preferredHeight();
    const float h2 = second->preferredHeight();
    EXPECT_FLOAT_EQ(first->rectTransform()->size().y, h1);
    EXPECT_FLOAT_EQ(second->rectTransform()->worldRect().yMax(), 1920 - 30 - h1 - 5);
    EXPECT_FLOAT_EQ(content->size().y, 30 + h1 + 5 + h2 + 40);
}

TEST_F(LayoutTest, ARebuildAsksEachElementForItsSizeOnce) {
    VerticalLayoutGroup* group = nullptr;
    RectTransform* content = column(group);
    RectTransform* rowRect = RectTransform::of(UiNode::create("row", content->node()));
    rowRect->node()->addComponent<VerticalLayoutGroup>();
    rowRect->node()->addComponent<ContentSizeFitter>()->setVerticalFit(FitMode::PreferredSize);
    // Three layout components depend on the height of this one leaf, so without a shared
    // measurement it would be asked several times.
    auto* leaf = UiNode::create("leaf", rowRect->node())->addComponent<CountingElement>(120);

    LayoutRebuilder::forceRebuild(content);

    EXPECT_EQ(leaf->reads, 1) << "read by the row's group, the row's fitter and the column, measured once";
    EXPECT_FLOAT_EQ(rowRect->size().y, 120);
    EXPECT_FLOAT_EQ(content->size().y, 30 + 120 + 40);

    // The marks the new nodes made were laid out by the forced pass: the
    // frame does not lay them out again, and a later change still is.
    step();
    EXPECT_EQ(leaf->reads, 1);
    // Spacing has no visible effect on a single child, but the change still marks the column, and
    // the next frame measures again.
    group->setSpacing(20);
    step();
    EXPECT_EQ(leaf->reads, 2);
}

TEST_F(LayoutTest, AHorizontalGroupSharesSurplusByFlexibilityAndShrinksTowardsTheMinimum) {
    RectTransform* bar = box("bar", nullptr, 0, 0, 1000, 300);
    auto* group = bar->node()->addComponent<HorizontalLayoutGroup>();
    group->setSpacing(10);
    group->setChildForceExpandWidth(false);
    group->setChildControlHeight(false);
    // With control and expansion of the height both off, cells keep their own heights, and the
    // alignment centres them: (300 - 100) / 2 = 100 and (300 - 50) / 2 = 125.
    group->setChildForceExpandHeight(false);
    group->setChildAlignment(TextAnchor::MiddleLeft);
    struct Wish {
        const char* name;
        float min, preferred, flexible, height;
    };
    std::vector<RectTransform*> cells;
    // "c" has no minimum of its own, and its -1 counts as 0 when the bar is too narrow.
    for (const Wish& wish :
         {Wish{"a", 100, 200, 1, 100}, Wish{"b", 100, 100, 0, 50}, Wish{"c", -1, 300, 2, 100}}) {
        RectTransform* cell = box(wish.name, bar->node(), 0, 0, 10, wish.height);
        auto* element = cell->node()->addComponent<LayoutElement>();
        element->setMinWidth(wish.min);
        element->setPreferredWidth(wish.preferred);
        element->setFlexibleWidth(wish.flexible);
        cells.push_back(cell);
    }
    // Two gaps of 10 come off the bar first. At 1000 that leaves 980 for 600 preferred, and the
    // 380 over is split 1 : 0 : 2. At 420 it leaves 400, between the minimum sum of 200 and the
    // preferred 600, so each cell gets its minimum plus half the difference: "a" is 100 + 50 and
    // "c" 0 + 150.
    const struct {
        float barWidth;
        float widths[3];
    } cases[] = {
        {1000, {200 + 380 / 3.0f, 100, 300 + 760 / 3.0f}}, // 380 units to share among 3 flexible
        {420, {150, 100, 150}},                            // halfway between the minimum and the preferred
    };
    for (const auto& c : cases) {
        bar->setSizeDelta({c.barWidth, 300});
        LayoutRebuilder::forceRebuild(bar);
        float x = 0;
        for (int i = 0; i < 3; ++i) {
            const Rect r = cells[i]->worldRect();
            EXPECT_NEAR(r.x, x, 1e-3) << "cell " << i << " at width " << c.barWidth;
            EXPECT_NEAR(r.width, c.widths[i], 1e-3) << "cell " << i << " at width " << c.barWidth;
            // The next cell starts after this one and one gap.
            x += c.widths[i] + 10;
        }
        EXPECT_FLOAT_EQ(cells[0]->worldRect().y, 100) << "centred vertically, height kept";
        EXPECT_FLOAT_EQ(cells[1]->worldRect().y, 125);
    }
}

TEST_F(LayoutTest, ChangesAreLaidOutAtTheNextFrame) {
    VerticalLayoutGroup* group = nullptr;
    RectTransform* content = column(group);
    Text* first = textRow("first", content, "Short.");
    Text* second = textRow("second", content, "Also short.");
    step();
    // One line's height stands for the second text to the end of the test, so that text has to fit
    // on one line even in the narrow column.
    const float lineHeight = first->preferredHeight();
    EXPECT_FLOAT_EQ(content->size().y, 30 + 2 * lineHeight + 5 + 40) << "new children";

    // Heights are read after the frame, at the widths it laid out.
    auto expected = [&](float gap, bool both) {
        // The first text is asked anew on each call, since its height changes with its content and
        // width.
        return 30 + first->preferredHeight() + (both ? gap + lineHeight : 0) + 40;
    };
    first->setText(kParagraph);
    step();
    EXPECT_FLOAT_EQ(content->size().y, expected(5, true)) << "a longer text";
    second->node()->setActive(false);
    step();
    EXPECT_FLOAT_EQ(content->size().y, expected(5, false)) << "a hidden child";
    const float wideHeight = content->size().y;
    content->setSizeDelta({300, content->sizeDelta().y});
    step();
    // The column's 300 less the side paddings of 10 and 20.
    EXPECT_FLOAT_EQ(first->rectTransform()->size().x, 270) << "a narrower column";
    EXPECT_GT(content->size().y, wideHeight);
    EXPECT_FLOAT_EQ(content->size().y, expected(5, false));
    // Two changes in one frame are settled together by a single step.
    group->setSpacing(50);
    second->node()->setActive(true);
    step();
    EXPECT_FLOAT_EQ(content->size().y, expected(50, true)) << "a setting and a child shown";
}

TEST_F(LayoutTest, AColumnIsLaidOutAgainWhenAnAncestorItStretchesWithIsResized) {
    // holder (no layout) > frame (stretched to the holder) > column (stretched
    // across the frame, fitted to its rows).
    RectTransform* holder = box("holder", nullptr, 0, 0, 600, 1000);
    RectTransform* frame = RectTransform::of(UiNode::create("frame", holder->node()));
    frame->setAnchors({0, 0}, {1, 1});
    frame->setSizeDelta({0, 0});
    VerticalLayoutGroup* group = nullptr;
    RectTransform* content = column(group);
    content->node()->setParent(frame->node());
    content->setAnchors({0, 1}, {1, 1});
    // With stretched anchors the x of the size delta is added to the parent's width. The 600 left
    // from column() would make it twice as wide, so it goes back to 0.
    content->setSizeDelta({0, 10});
    // Rows of a fixed height: nothing in them notices the new width by itself.
    RectTransform* first = row("first", content, 50);
    RectTransform* second = row("second", content, 70);
    // The frame after a rebuild looks over what the rebuild changed; the next is quiet.
    step(3);
    EXPECT_FLOAT_EQ(first->size().x, 570);

    // Only the holder is touched: neither the column nor its rows are changed directly, so the new
    // width has to be noticed through the frame in between.
    holder->setSizeDelta({300, 1000});
    step();
    EXPECT_FLOAT_EQ(first->size().x, 270) << "the column follows its holder";
    EXPECT_FLOAT_EQ(second->size().x, 270);
    EXPECT_FLOAT_EQ(content->size().y, 30 + 50 + 5 + 70 + 40);
}

TEST_F(LayoutTest, HiddenNodesAreLaidOutOnlyWhenAsked) {
    Node* panel = box("panel", nullptr, 0, 0, 600, 600)->node();
    panel->setActive(false);
    RectTransform* card = box("card", panel, 0, 0, 600, 10);
    card->node()->addComponent<VerticalLayoutGroup>();
    card->node()->addComponent<ContentSizeFitter>()->setVerticalFit(FitMode::PreferredSize);
    row("line", card, 80);
    Text* text = textRow("text", card, kParagraph);
    row("hiddenLine", card, 500)->node()->setActive(false);

    LayoutRebuilder::forceRebuild(card);
    // A plain rebuild passes over the card because its panel is inactive, so the height is still
    // the one it was created with.
    EXPECT_FLOAT_EQ(card->size().y, 10);
    LayoutRebuilder::forceRebuild(card, HiddenNodes::Include);
    // Including hidden nodes lets the card be laid out under its inactive panel. This group has no
    // padding, so the text gets the full 600. "hiddenLine" is inactive itself, and its 500 is left
    // out even now.
    EXPECT_FLOAT_EQ(text->rectTransform()->size().x, 600);
    EXPECT_FLOAT_EQ(card->size().y, 80 + text->preferredHeight()) << "a hidden child stays out of its group";
}

} // namespace
