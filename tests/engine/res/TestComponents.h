/*
 * Supplies the component types whose fields, events and methods the templates name. Each class is
 * followed by a registration that ties those names to its members, and a name left out there
 * cannot be used by a template. Buttons, scrolls and switches raise events, the window's methods
 * receive and record them, and the holder only stores values. TestWindow also notes in Awake what
 * was already set, so tests can check the order of loading and waking.
 */
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/Sprite.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/Hook.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Small components registered for the template tests, one of each kind the
// app uses: holders with fields, event sources and a window with methods.

enum class TestLevel { Middle, High, Low, Effect };
// Enumerators are paired with their text by hand, so a new one needs its own entry to have a name.
VELNOR_ENUM_NAMES(TestLevel, {"Middle", TestLevel::Middle}, {"High", TestLevel::High},
                  {"Low", TestLevel::Low}, {"Effect", TestLevel::Effect});

// In a namespace, with a private field that the registration reaches as a friend.
namespace TestWidgets {
class TestLabel : public Component {
public:
    const std::string& text() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }

private:
    // Without this the registration below could not take the address of the private m_text.
    VELNOR_COMPONENT_FRIEND(TestLabel);
    std::string m_text;
};
VELNOR_COMPONENT(TestLabel, field("text", &TestLabel::m_text));
} // namespace TestWidgets
using TestWidgets::TestLabel;

class TestButton : public Component {
public:
    Hook<> onClick;
};
VELNOR_COMPONENT(TestButton, event("onClick", &TestButton::onClick));

class TestScroll : public Component {
public:
    // A plain list of callables where the other event sources use Hook; event() accepts both.
    std::vector<std::function<void(Vec2)>> onValueChanged;
    void scrollTo(Vec2 position) {
        // Listeners run in list order and must not add to or remove from the list meanwhile, as
        // that would invalidate the loop.
        for (auto& listener : onValueChanged)
            listener(position);
    }
};
VELNOR_COMPONENT(TestScroll, event("onValueChanged", &TestScroll::onValueChanged));

// Its value is private and set through accessors, as toolkit components do.
class TestSwitch : public Component {
public:
    Hook<bool> onValueChanged;
    bool isOn() const { return m_isOn; }
    void setIsOnWithoutNotify(bool on) { m_isOn = on; }
    // The value is stored before listeners run, so one that calls isOn() sees the new state.
    // Setting the value it already has notifies as well.
    void setIsOn(bool on) {
        m_isOn = on;
        onValueChanged.invoke(on);
    }

private:
    bool m_isOn = false;
};
// The field is written through the silent setter. With setIsOn, loading a template would raise
// onValueChanged as if the switch had been used.
VELNOR_COMPONENT(TestSwitch, field("isOn", &TestSwitch::isOn, &TestSwitch::setIsOnWithoutNotify),
                 event("onValueChanged", &TestSwitch::onValueChanged));

// Has one member for each kind of value a field can hold here, all of them registered. The initial
// values matter, since they are what remains when a template's entry is rejected.
class TestHolder : public Component {
public:
    int32_t count = 0;
    float ratio = 0;
    bool flag = false;
    std::string title;
    TestLevel level = TestLevel::Middle;
    Vec2 offset;
    Color tint;
    std::vector<int> numbers;
    std::shared_ptr<const Sprite> icon;
    Ref<Node> self;
    Ref<TestLabel> label;
    Ref<Component> window;
    std::vector<Ref<Node>> rows;
};
VELNOR_COMPONENT(TestHolder, field("count", &TestHolder::count), field("ratio", &TestHolder::ratio),
                 field("flag", &TestHolder::flag), field("title", &TestHolder::title),
                 field("level", &TestHolder::level), field("offset", &TestHolder::offset),
                 field("tint", &TestHolder::tint), field("numbers", &TestHolder::numbers),
                 field("icon", &TestHolder::icon), field("self", &TestHolder::self),
                 field("label", &TestHolder::label), field("window", &TestHolder::window),
                 field("rows", &TestHolder::rows));

// Registered on its own, so that TestWindow can take over its field and method through inherits.
class TestWindowBase : public Component {
public:
    TestLevel m_CanvasLevel = TestLevel::Middle;
    int closed = 0;
    void CloseUI() { ++closed; }
};
VELNOR_COMPONENT(TestWindowBase, field("m_CanvasLevel", &TestWindowBase::m_CanvasLevel),
                 method("CloseUI", &TestWindowBase::CloseUI));

class TestWindow : public TestWindowBase {
public:
    Ref<Node> sample;
    std::vector<Ref<TestSwitch>> switches;

    // What Awake saw, to show that fields are set before components wake.
    TestLevel levelAtAwake = TestLevel::Middle;
    size_t switchesAtAwake = 0;

    // From here on the members are records of calls, not registered fields.
    int scrolls = 0;
    std::vector<Vec2> moves;
    // Plain pointers, valid only as long as the switches they came from.
    std::vector<TestSwitch*> switched;
    std::vector<bool> values;

    void OnScroll() { ++scrolls; }
    void OnMove(Vec2 position) { moves.push_back(position); }
    // Takes the switch itself, while OnValue takes its value; the parameter type decides what a
    // binding to the same event passes.
    void OnSwitch(TestSwitch* source) { switched.push_back(source); }
    void OnValue(bool on) { values.push_back(on); }

protected:
    void Awake() override {
        levelAtAwake = m_CanvasLevel;
        switchesAtAwake = switches.size();
    }
};
// Without inherits, templates could not set m_CanvasLevel on a TestWindow or bind CloseUI to it.
VELNOR_COMPONENT(TestWindow, inherits<TestWindowBase>(), field("sample", &TestWindow::sample),
                 field("switches", &TestWindow::switches), method("OnScroll", &TestWindow::OnScroll),
                 method("OnMove", &TestWindow::OnMove), method("OnSwitch", &TestWindow::OnSwitch),
                 method("OnValue", &TestWindow::OnValue));
