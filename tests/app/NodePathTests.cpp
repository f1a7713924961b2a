#include "app/NodePath.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/device/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiNode.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Two canvases that both hold a "btn_money", the second drawn over the first.
class NodePathTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::setSize(540, 960);
        back = Canvas::create("Back");
        topBarButton =
            UiNode::create("btn_money", UiNode::create("TopBar", UiNode::create("UIHall", back->node())));
        otherButton = UiNode::create("btn_money", UiNode::create("Other", back->node()));
        Node* hidden = UiNode::create("Hidden", back->node());
        UiNode::create("btn_money", hidden);
        hidden->setActive(false);
        front = Canvas::create("Front");
        dialogButton = UiNode::create("btn_money", UiNode::create("Dialog", front->node()));
        // Neither is drawn: a node that is not a UI node, and a UI node on no canvas.
        Node::create("btn_money", Node::create("Services"));
        UiNode::create("btn_money", nullptr);
    }

    Engine engine;
    Canvas* back = nullptr;
    Canvas* front = nullptr;
    Node* topBarButton = nullptr;
    Node* otherButton = nullptr;
    Node* dialogButton = nullptr;
};

TEST_F(NodePathTest, PathsMatchTheEndOfTheFullPathByWholeNames) {
    struct Case {
        const char* path;
        bool matches;
    };
    const Case cases[] = {
        {"btn_money", true},
        {"TopBar/btn_money", true},
        {"UIHall/TopBar/btn_money", true},
        {"Back/UIHall/TopBar/btn_money", true},
        {"money", false},
        {"n_money", false},
        {"Bar/btn_money", false},
        {"UIHall/btn_money", false},
        {"TopBar", false},
        {"Root/Back/UIHall/TopBar/btn_money", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NodePath::matches(*topBarButton, c.path), c.matches) << c.path;
}

// Copied rows keep their sample's name; an index picks one of them.
TEST_F(NodePathTest, AnIndexPicksOneOfTheChildrenOfTheSameName) {
    Node* list = UiNode::create("List", back->node());
    std::vector<Node*> plays;
    for (int i = 0; i < 3; ++i)
        plays.push_back(UiNode::create("btn_play", UiNode::create("Top", UiNode::create("row", list))));
    UiNode::create("other", list);
    Node* bracketed = UiNode::create("odd[1]", list);
    list->child(0)->setActive(false);

    EXPECT_EQ(NodePath::findTopmost(engine, "row/Top/btn_play"), plays[2]);
    struct Case {
        const char* path;
        Node* found;
    };
    const Case cases[] = {
        {"row[2]/Top/btn_play", plays[1]},
        {"List/row[3]/Top/btn_play", plays[2]},
        {"row[1]/Top/btn_play", nullptr}, // counted, but hidden
        {"row[4]/Top/btn_play", nullptr},
        {"row[0]/Top/btn_play", nullptr},
        {"row[x]/Top/btn_play", nullptr},
        {"row[]/Top/btn_play", nullptr},
        {"row[2]/Top[1]/btn_play[1]", plays[1]},
        {"List[1]/row[2]/Top/btn_play", plays[1]},
        {"odd[1]", bracketed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NodePath::findTopmost(engine, c.path), c.found) << c.path;
    EXPECT_TRUE(NodePath::matches(*list->child(0)->child(0)->child(0), "row[1]/Top/btn_play"));
}

TEST_F(NodePathTest, TheActiveMatchDrawnLastIsTopmost) {
    EXPECT_EQ(NodePath::findTopmost(engine, "btn_money"), dialogButton);
    EXPECT_EQ(NodePath::findTopmost(engine, "UIHall/TopBar/btn_money"), topBarButton);

    // Within a canvas, tree order; the inactive match after it does not count.
    dialogButton->parent()->setActive(false);
    EXPECT_EQ(NodePath::findTopmost(engine, "btn_money"), otherButton);

    // The order of the canvases decides, not the depth of the match.
    dialogButton->parent()->setActive(true);
    front->node()->setAsFirstSibling();
    EXPECT_EQ(NodePath::findTopmost(engine, "btn_money"), otherButton);

    // A disabled canvas is not drawn.
    back->setEnabled(false);
    EXPECT_EQ(NodePath::findTopmost(engine, "btn_money"), dialogButton);
    front->node()->setActive(false);
    EXPECT_EQ(NodePath::findTopmost(engine, "btn_money"), nullptr);
    EXPECT_EQ(NodePath::findTopmost(engine, "Nowhere"), nullptr);
}

TEST_F(NodePathTest, CentreIsInScreenPixelsFromTheTopLeft) {
    // 200 x 100 units, 100 in from the left; one placed from the top, one from the bottom.
    const auto place = [&](const char* name, Vec2 anchor, Vec2 position) {
        Node* node = UiNode::create(name, back->node());
        RectTransform* rect = RectTransform::of(node);
        rect->setAnchors(anchor, anchor);
        rect->setPivot(anchor);
        rect->setSizeDelta({200, 100});
        rect->setAnchoredPosition(position);
        return node;
    };
    Node* top = place("Top", {0, 1}, {100, -200});
    Node* bottom = place("Bottom", {0, 0}, {100, 100});

    // Half a pixel per unit; the canvas is 2400 units high at this shape.
    Screen::setSize(540, 1200);
    const Vec2 topCentre = NodePath::screenCentre(*top);
    EXPECT_FLOAT_EQ(topCentre.x, 100);
    EXPECT_FLOAT_EQ(topCentre.y, 125);
    const Vec2 bottomCentre = NodePath::screenCentre(*bottom);
    EXPECT_FLOAT_EQ(bottomCentre.x, 100);
    EXPECT_FLOAT_EQ(bottomCentre.y, 1200 - 75);
}

} // namespace
