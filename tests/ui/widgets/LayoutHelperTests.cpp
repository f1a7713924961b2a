/*
 * Checks the small helpers that correct a widget after something else has changed it: rounding a
 * world position to whole units, and keeping an input field within its lines and width. The scaler
 * tests type into a real InputField and read back its text, limit and size. The last test covers
 * the field's own rules without the scaler.
 */
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/InteractionScene.h"
#include "ui/widgets/InputFieldScaler.h"
#include "ui/widgets/IntergerPosition.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using LayoutHelperTest = InteractionScene;

TEST_F(LayoutHelperTest, IntergerPositionRoundsHalvesToEven) {
    struct Case {
        Vec2 from;
        Vec2 to;
    };
    // Halves go to the even neighbour: 10.5 becomes 10 and 3.5 becomes 4, where rounding away from
    // zero would give 11 and 4. Values off the half go to the nearest, as -0.51 to -1.
    for (const Case& c : {Case{{10.5f, -3.5f}, {10, -4}}, Case{{2.5f, -2.5f}, {2, -2}},
                          Case{{3.5f, 7.49f}, {4, 7}}, Case{{-0.51f, 0.5f}, {-1, 0}}}) {
        RectTransform* rect = box("node", nullptr, 0, 0, 10, 10);
        rect->node()->addComponent<IntergerPosition>();
        rect->setWorldPosition(c.from);
        step();
        EXPECT_EQ(rect->worldPosition(), c.to) << c.from.x << ", " << c.from.y;
    }
}

// A field 470 units wide whose text sits 20 units in from each side.
class InputFieldScalerTest : public InteractionScene {
protected:
    void SetUp() override {
        InteractionScene::SetUp();
        field = box("field", nullptr, 100, 800, 470, 100);
        RectTransform* textRect = box("text", field->node(), 0, 0, 0, 0);
        textRect->setAnchors({0, 0}, {1, 1});
        textRect->setOffsetMin({20, 10});
        textRect->setOffsetMax({-20, -10});
        input = field->node()->addComponent<InputField>();
        input->setTextComponent(textRect->node()->addComponent<Text>());
        scaler = field->node()->addComponent<InputFieldScaler>();
    }
    // Inserts one character at a time, as a keyboard would, so the scaler can react between them.
    // It splits by bytes, so the argument has to be ASCII.
    void type(const std::string& characters) {
        for (const char c : characters)
            input->insertText(std::string(1, c));
    }

    RectTransform* field = nullptr;
    InputField* input = nullptr;
    InputFieldScaler* scaler = nullptr;
};

TEST_F(InputFieldScalerTest, AFifthLineIsTakenBackEveryTime) {
    // The fourth line break would open a fifth line. It is removed, and the limit becomes the
    // length that is left: four letters and three breaks, 7.
    type("a\nb\nc\nd\n");
    EXPECT_EQ(input->text(), "a\nb\nc\nd");
    EXPECT_EQ(input->characterLimit(), 7);
    type("e");
    EXPECT_EQ(input->text(), "a\nb\nc\nd") << "the field is limited to its length";

    // Removes the "d" and leaves 6 characters. A limit of 0 means unlimited, so typing works again
    // until the next surplus break.
    input->backspace();
    EXPECT_EQ(input->characterLimit(), 0) << "deleting lifts the limit";
    type("d\n");
    EXPECT_EQ(input->text(), "a\nb\nc\nd") << "the fifth line is refused again";
}

TEST_F(InputFieldScalerTest, WidensWithTheTextUpToTheMaximum) {
    EXPECT_EQ(input->textComponent()->fontSize(), 48);
    type("word");
    EXPECT_FLOAT_EQ(field->size().x, 470) << "never below the initial width";
    type(" and many more words on one line");
    EXPECT_FLOAT_EQ(field->size().x, 660);
    EXPECT_TRUE(input->multiLine());
}

TEST(InputFieldTest, TypingKeepsToTheLimitAndTheLineType) {
    Engine engine;
    InputField* input = Node::create("field")->addComponent<InputField>();
    std::string announced;
    input->onValueChanged.add([&](const std::string& text) { announced = text; });

    input->insertText("one\ntwo");
    EXPECT_EQ(input->text(), "onetwo") << "a single line takes no line breaks";
    input->setLineType(InputLineType::MultiLineNewline);
    input->setCharacterLimit(8);
    // The limit is 8 and 6 units are in use. The break makes 7, the emoji would make 9 and is
    // refused, and the "!" behind it is dropped too although it would fit.
    input->insertText("\n\xF0\x9F\x98\x80!");
    EXPECT_EQ(input->text(), "onetwo\n") << "an emoji takes two units and does not fit in one";
    // The first backspace removes the break, the second the last "o"; the listener hears of the
    // result.
    input->backspace();
    input->backspace();
    EXPECT_EQ(announced, "onetw");
    input->setTextWithoutNotify("quiet");
    EXPECT_EQ(announced, "onetw");
}

} // namespace
