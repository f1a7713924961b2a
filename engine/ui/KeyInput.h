#pragma once

#include <functional>
#include <optional>
#include <string_view>

// The keys the app acts on, from the keyboard or a phone's Back button.
enum class Key {
    Escape,
    Back,
    PageDown,
    PageUp,
    Space,
    Up,
    Down,
    Home,
    End,
    // Plays and pauses the voice that reads aloud: L, or a keyboard's play key.
    Listen,
    // Starts and ends the reader's auto-scroll: A.
    AutoScroll,
    // The auto-scroll's pace a step up (+, =, ]) or down (-, [).
    Faster,
    Slower,
};

struct KeyPress {
    Key key = Key::Escape;
    bool shift = false;

    // Escape and the phone's Back button both ask to close what is on top.
    bool isBack() const { return key == Key::Escape || key == Key::Back; }
};

// Key presses, queued like pointer input and handed on the next frame's input
// step to the handler that the window layer installs. Per engine; presses
// with no handler are dropped.
class KeyInput {
public:
    using Handler = std::function<void(const KeyPress&)>;
    // Sees presses before the handler and keeps those it returns true for.
    using Filter = std::function<bool(const KeyPress&)>;

    static void press(KeyPress press);
    static void setHandler(Handler handler);
    // A filter for something drawn above the window layer, such as a host's
    // own sheet; the newest sees a press first. The id removes it.
    static int addFilter(Filter filter);
    static void removeFilter(int id);

    // "Escape", "Back", "PageDown", "PageUp", "Space", "Up", "Down", "Home",
    // "End", "L", "A", "Plus", "Minus", each optionally after "Shift+"; none
    // for another name.
    static std::optional<KeyPress> parse(std::string_view name);
};
