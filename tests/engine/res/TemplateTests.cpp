/*
 * Builds node trees from UI templates and checks what reaches their components: plain values,
 * references between nodes, event bindings and logged errors. The fixture points Resources at the
 * test directory, so a template travels from loadTemplate through instantiate to a live tree. Two
 * tests hand text straight to UiTemplate::parse, and the last three copy live nodes with the free
 * function instantiate. Several tests share the "panel" template, so its paths and values must
 * stay in step with the expectations. A LogCapture is created before the calls whose messages it
 * counts.
 */
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Node.h"
#include "engine/res/EventBindings.h"
#include "engine/res/Instantiate.h"
#include "engine/res/Resources.h"
#include "engine/res/UiTemplate.h"
#include "tests/engine/res/TestComponents.h"

#include <gtest/gtest.h>

namespace {

class TemplateTest : public ::testing::Test {
protected:
    // The roots are static state of Resources and outlive a test. TearDown therefore puts back
    // those from the environment, or later tests in the same process would read the fixtures.
    void SetUp() override { Resources::setRoots({VELNOR_TEST_FIXTURES}); }
    void TearDown() override { Resources::setRoots(Resources::rootsFromEnvironment()); }

    // Gives null after recording a failure, so callers assert on the result before using it.
    // ASSERT_TRUE cannot be used here because it returns without a value, which a function
    // returning Node* does not allow.
    Node* load(const char* path) {
        auto loaded = Resources::loadTemplate(path);
        EXPECT_TRUE(loaded) << path;
        return loaded ? loaded->instantiate() : nullptr;
    }

    // Constructed before SetUp and destroyed after TearDown, so it exists for the whole test body
    // and the nodes built there.
    Engine m_engine;
};

TEST_F(TemplateTest, SetsEveryKindOfFieldBeforeComponentsWake) {
    Node* panel = load("panel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->name(), "Panel");
    auto* window = panel->getComponent<TestWindow>();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->m_CanvasLevel, TestLevel::High);
    EXPECT_EQ(window->levelAtAwake, TestLevel::High);
    // Awake stores the level and the number of switches it sees. Had the window woken before its
    // fields were set, these would still be Middle and 0.
    EXPECT_EQ(window->switchesAtAwake, 2u);

    Node* sample = panel->find("List/Sample");
    ASSERT_TRUE(sample);
    // An inactive node is still found by path, still has its components and can still be referred
    // to, as the next check shows.
    EXPECT_FALSE(sample->activeSelf());
    EXPECT_EQ(window->sample.get(), sample);
    auto* holder = sample->getComponent<TestHolder>();
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->count, 7);
    EXPECT_FLOAT_EQ(holder->ratio, 0.25f);
    EXPECT_TRUE(holder->flag);
    EXPECT_EQ(holder->title, "Sample row");
    EXPECT_EQ(holder->level, TestLevel::Effect);
    EXPECT_EQ(holder->offset, Vec2(10, -20.5f));
    EXPECT_FLOAT_EQ(holder->tint.r, 1.0f);
    // Colour channels are bytes divided by 255, so 128 becomes about 0.502 and 64 about 0.251.
    EXPECT_FLOAT_EQ(holder->tint.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(holder->tint.b, 0.0f);
    EXPECT_FLOAT_EQ(holder->tint.a, 64.0f / 255.0f);
    EXPECT_EQ(holder->numbers, (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(holder->icon);
    EXPECT_EQ(holder->icon->name(), "dot");

    // Paths are relative to the component's node; "/" is the template root.
    EXPECT_EQ(holder->self.get(), sample);
    EXPECT_EQ(holder->label.get(), sample->find("Label")->getComponent<TestLabel>());
    // The field is a Ref<Component>, so it accepts a TestWindow through the base type, while label
    // above requires a TestLabel.
    EXPECT_EQ(holder->window.get(), window);
    ASSERT_EQ(holder->rows.size(), 3u);
    EXPECT_EQ(holder->rows[0].get(), sample->find("Label"));
    // An empty entry keeps its place in the list. Dropping it would move Footer from index 2 to
    // index 1.
    EXPECT_FALSE(holder->rows[1]);
    EXPECT_EQ(holder->rows[2].get(), panel->find("Footer"));

    ASSERT_EQ(window->switches.size(), 2u);
    // The value is private in TestSwitch and arrives through the setter given at registration.
    EXPECT_TRUE(window->switches[0]->isOn());
    EXPECT_EQ(window->switches[1].get(), panel->find("Footer")->getComponent<TestSwitch>());
    // A disabled component is still a valid target for a reference.
    EXPECT_FALSE(window->switches[1]->enabled());
}

// Both trees have the same names and paths, so a reference into the wrong tree would be non-null
// and look right. Each expected pointer is therefore looked up under the second root.
TEST_F(TemplateTest, EachInstanceReferencesItsOwnNodes) {
    Node* first = load("panel");
    Node* second = load("panel");
    ASSERT_TRUE(first && second);
    auto* secondWindow = second->getComponent<TestWindow>();
    EXPECT_EQ(secondWindow->sample.get(), second->find("List/Sample"));
    EXPECT_TRUE(secondWindow->switches[0]->node()->isDescendantOf(second));
    auto* holder = second->find("List/Sample")->getComponent<TestHolder>();
    EXPECT_EQ(holder->window.get(), secondWindow);
    EXPECT_EQ(holder->rows[2].get(), second->find("Footer"));
}

TEST_F(TemplateTest, BindingsCallMethodsOfTheirOwnInstance) {
    Node* first = load("panel");
    Node* second = load("panel");
    ASSERT_TRUE(first && second);
    auto* window = first->getComponent<TestWindow>();
    auto* other = second->getComponent<TestWindow>();

    // One scroll reaches two methods: OnScroll, which ignores the position, and OnMove, which
    // records it.
    first->find("Scroll")->getComponent<TestScroll>()->scrollTo({0, 120});
    EXPECT_EQ(window->scrolls, 1);
    EXPECT_EQ(window->moves, (std::vector<Vec2>{{0, 120}}));

    // A method of the registered base class, bound by the class name given.
    first->find("Footer/Close")->getComponent<TestButton>()->onClick.invoke();
    EXPECT_EQ(window->closed, 1);

    // The switch passes itself to a method taking a switch, and its value to one taking a bool.
    auto* rowSwitch = first->find("List/Sample/Switch")->getComponent<TestSwitch>();
    // Only setIsOn notifies. The single call has to produce exactly one entry in both lists.
    rowSwitch->setIsOn(false);
    EXPECT_EQ(window->switched, (std::vector<TestSwitch*>{rowSwitch}));
    EXPECT_EQ(window->values, (std::vector<bool>{false}));

    // The counters only ever go up, so a sum of zero means that both are zero.
    EXPECT_EQ(other->scrolls + other->closed, 0);
    EXPECT_TRUE(other->switched.empty());
}

TEST_F(TemplateTest, BadEntriesAreLoggedOnceAndTheRestLoads) {
    LogCapture log;
    auto broken = Resources::loadTemplate("broken");
    ASSERT_TRUE(broken);
    Node* first = broken->instantiate();
    Node* second = broken->instantiate();

    // Seven fragments stand for six error lines, since the two about the button's binding are
    // parts of one message. A new bad entry in the template needs a fragment here and a higher
    // count below.
    const char* expected[] = {
        "node \"Broken\": field \"sample\" of TestWindow: no node at path \"Missing/Row\"",
        "node \"Broken\": unknown component type \"NoSuchComponent\"",
        "node \"Broken\": field \"count\" of TestHolder: expected integer, got \"seven\"",
        "node \"Broken\": TestHolder has no field \"colour\"",
        "node \"Broken/Box\": TestButton binding",
        "no component with a bindable method \"NoSuchMethod\" on \"Broken\"",
        // Found only when an instance is built, and reported for the first one only.
        "node \"Broken\": field \"label\" of TestHolder: the node it names has no component of the field's "
        "type",
    };
    for (const char* fragment : expected)
        EXPECT_TRUE(log.contains(LogLevel::Error, fragment)) << fragment;
    // Counted after two instances were built, so a message repeated for the second one would make
    // the total seven.
    EXPECT_EQ(log.count(LogLevel::Error), 6);
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test. It covers captured lines of any level.
    for (const auto& line : log.lines())
        EXPECT_EQ(line.text.rfind("Template \"broken\": node \"", 0), 0u) << line.text;

    // The second instance logs nothing of its own, so its contents are checked as fully as those
    // of the first.
    for (Node* instance : {first, second}) {
        auto* window = instance->getComponent<TestWindow>();
        ASSERT_TRUE(window);
        EXPECT_EQ(window->m_CanvasLevel, TestLevel::Low);
        EXPECT_FALSE(window->sample);
        auto* holder = instance->getComponent<TestHolder>();
        ASSERT_TRUE(holder);
        // A rejected value leaves the member's initial 0, while ratio, in the same component, is
        // still set.
        EXPECT_EQ(holder->count, 0);
        EXPECT_FLOAT_EQ(holder->ratio, 0.5f);
        EXPECT_FALSE(holder->label);
        // A binding that cannot be resolved costs only the binding; the button itself is created.
        EXPECT_TRUE(instance->find("Box")->getComponent<TestButton>());
        EXPECT_EQ(instance->find("Fine")->getComponent<TestLabel>()->text(), "still here");
    }
}

TEST_F(TemplateTest, TextThatIsNotATemplateGivesNothing) {
    LogCapture log;
    // The reason in parentheses appears for text that fails to parse. The second text is valid
    // JSON but an array, so it gets the message without it.
    EXPECT_FALSE(UiTemplate::parse("garbage", "{ not json"));
    EXPECT_FALSE(UiTemplate::parse("list", "[1, 2]"));
    EXPECT_TRUE(log.contains(LogLevel::Error,
                             "Template \"garbage\": not a JSON object (the text is not valid JSON)"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "Template \"list\": not a JSON object"));
}

// A template of nodes, each the only child of the one before.
std::string nestedNodes(int levels) {
    // The result has levels + 1 nodes, counting the leaf. Each level opens an object and an array
    // and the leaf one more object, so nestedNodes(1) is three brackets deep and nestedNodes(n) is
    // 2n + 1.
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += R"({"name": "N", "children": [)";
    text += R"({"name": "Leaf"})";
    for (int i = 0; i < levels; ++i)
        text += "]}";
    return text;
}

TEST_F(TemplateTest, NestingIsRefusedPastTheLimitAndReadUpToIt) {
    LogCapture log;
    // This text is 10001 brackets deep and must end in a single error, not one for each level.
    EXPECT_FALSE(UiTemplate::parse("deep", nestedNodes(5000)));
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(log.contains(LogLevel::Error, "Template \"deep\": nested deeper than 512 levels"));

    // Brackets in strings are text, not nesting.
    const std::string brackets(5000, '[');
    const auto named = UiTemplate::parse("named", R"({"name": ")" + brackets + R"("})");
    ASSERT_TRUE(named);
    // With the limit of 512 named in the message, this makes 255 levels: 511 brackets deep and 256
    // nodes. One more level would be 513 deep and refused.
    const auto deepest = UiTemplate::parse("deepest", nestedNodes(UiTemplate::maxNesting / 2 - 1));
    ASSERT_TRUE(deepest);
    EXPECT_EQ(deepest->nodeCount(), UiTemplate::maxNesting / 2);
    // Still the one error from the first text, so the two accepted ones logged none.
    EXPECT_EQ(log.count(LogLevel::Error), 1);
}

// References to nodes inside the copied subtree (self, label, rows[0]) move to the copies. Those
// that lead out of it (window, rows[2]) keep their targets.
TEST_F(TemplateTest, ClonedSubtreePointsInsideAtItsCopiesAndOutsideAsBefore) {
    Node* panel = load("panel");
    ASSERT_TRUE(panel);
    auto* window = panel->getComponent<TestWindow>();
    Node* sample = window->sample.get();
    // Values changed by code since instantiation are what the copy gets.
    sample->getComponent<TestHolder>()->count = 9;
    // Set without notifying, so that window->switched is still empty when the copied switch is
    // tried below.
    sample->find("Switch")->getComponent<TestSwitch>()->setIsOnWithoutNotify(false);

    Node* copy = instantiate(sample, sample->parent());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, sample);
    EXPECT_EQ(copy->parent(), sample->parent());
    EXPECT_EQ(copy->siblingIndex(), 1);
    EXPECT_EQ(copy->name(), "Sample");
    EXPECT_FALSE(copy->activeSelf());

    auto* holder = copy->getComponent<TestHolder>();
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->count, 9);
    EXPECT_EQ(holder->title, "Sample row");
    // The sprite is shared between original and copy, not duplicated.
    EXPECT_EQ(holder->icon, sample->getComponent<TestHolder>()->icon);
    EXPECT_EQ(holder->self.get(), copy);
    EXPECT_EQ(holder->label.get(), copy->find("Label")->getComponent<TestLabel>());
    EXPECT_EQ(holder->window.get(), window);
    EXPECT_EQ(holder->rows[0].get(), copy->find("Label"));
    EXPECT_FALSE(holder->rows[1]);
    EXPECT_EQ(holder->rows[2].get(), panel->find("Footer"));
    EXPECT_EQ(copy->find("Label")->getComponent<TestLabel>()->text(), "hello");

    auto* copiedSwitch = copy->find("Switch")->getComponent<TestSwitch>();
    EXPECT_FALSE(copiedSwitch->isOn());
    // The bound window lies outside the subtree, so the copied switch reports to the original
    // window. It passes itself as the source, not the switch it was copied from.
    copiedSwitch->setIsOn(true);
    EXPECT_EQ(window->switched, (std::vector<TestSwitch*>{copiedSwitch}));
    EXPECT_EQ(window->values, (std::vector<bool>{true}));

    // The original is untouched, and a copy of the copy is wired as well.
    EXPECT_EQ(sample->getComponent<TestHolder>()->label.get(),
              sample->find("Label")->getComponent<TestLabel>());
    // Placed directly under the panel instead of the list, which shows that the binding does not
    // depend on the parent.
    Node* again = instantiate(copy, panel);
    again->find("Switch")->getComponent<TestSwitch>()->setIsOn(false);
    EXPECT_EQ(window->switched.size(), 2u);
    EXPECT_EQ(window->switched.back()->node()->parent(), again);
}

// The level is changed after the panel woke, and the template itself says High. Low in
// levelAtAwake can therefore only come from the live panel, copied before Awake ran.
TEST_F(TemplateTest, ClonedCopyWakesWithItsFieldsSet) {
    Node* panel = load("panel");
    ASSERT_TRUE(panel);
    panel->getComponent<TestWindow>()->m_CanvasLevel = TestLevel::Low;
    Node* copy = instantiate(panel);
    auto* window = copy->getComponent<TestWindow>();
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_EQ(window->levelAtAwake, TestLevel::Low);
    EXPECT_EQ(window->switchesAtAwake, 2u);
    EXPECT_EQ(window->sample.get(), copy->find("List/Sample"));
    // Here the window is inside the copied tree, so the binding moves with it and only the copy
    // counts the click.
    copy->find("Footer/Close")->getComponent<TestButton>()->onClick.invoke();
    EXPECT_EQ(window->closed, 1);
    EXPECT_EQ(panel->getComponent<TestWindow>()->closed, 0);
}

// Has no VELNOR_COMPONENT line, which the test below depends on.
class Unregistered : public Component {};

TEST_F(TemplateTest, ClonedCopyLacksUnregisteredComponentsAndSaysSo) {
    LogCapture log;
    Node* original = Node::create("Row");
    original->addComponent<Unregistered>();
    original->addComponent<TestLabel>()->setText("kept");
    // The unregistered component is skipped with one error, and copying goes on with the label
    // added after it.
    Node* copy = instantiate(original);
    EXPECT_FALSE(copy->getComponent<Unregistered>());
    EXPECT_EQ(copy->getComponent<TestLabel>()->text(), "kept");
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(
        log.contains(LogLevel::Error, "Instantiate \"Row\": component Unregistered is not a registered"));
}

} // namespace
