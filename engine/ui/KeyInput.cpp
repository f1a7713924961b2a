#include "engine/ui/KeyInput.h"

#include "engine/core/Engine.h"

#include <array>
#include <utility>
#include <vector>

namespace {

struct State {
    explicit State(Engine& engine) {
        engine.addSystem(FramePhase::Input, [this] { dispatch(); });
    }

    void dispatch() {
        std::vector<KeyPress> due;
        due.swap(queue);
        for (const KeyPress& press : due)
            if (handler)
                handler(press);
    }

    std::vector<KeyPress> queue;
    KeyInput::Handler handler;
};

State& state() {
    return Engine::instance().service<State>();
}

constexpr std::array<std::pair<std::string_view, Key>, 9> kNames{{
    {"Escape", Key::Escape},
    {"Back", Key::Back},
    {"PageDown", Key::PageDown},
    {"PageUp", Key::PageUp},
    {"Space", Key::Space},
    {"Up", Key::Up},
    {"Down", Key::Down},
    {"Home", Key::Home},
    {"End", Key::End},
}};

} // namespace

void KeyInput::press(KeyPress press) {
    state().queue.push_back(press);
}

void KeyInput::setHandler(Handler handler) {
    state().handler = std::move(handler);
}

std::optional<KeyPress> KeyInput::parse(std::string_view name) {
    constexpr std::string_view shiftPrefix = "Shift+";
    KeyPress press;
    if (name.starts_with(shiftPrefix)) {
        press.shift = true;
        name.remove_prefix(shiftPrefix.size());
    }
    for (const auto& [keyName, key] : kNames) {
        if (keyName == name) {
            press.key = key;
            return press;
        }
    }
    return std::nullopt;
}
