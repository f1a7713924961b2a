/*
 * Queues key presses and hands them out once the engine runs its input phase. KeyInput::press()
 * only appends to the queue; dispatch() later offers each press to the filters and passes it to
 * the handler if none of them keeps it. The queue, handler and filters share one State, fetched as
 * a service of the current engine, whose constructor registers dispatch() with that engine.
 */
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
        // Emptying the queue first means a press queued by a filter or handler waits for the next
        // dispatch and cannot disturb this loop.
        due.swap(queue);
        for (const KeyPress& press : due) {
            if (filtered(press))
                continue;
            if (handler)
                handler(press);
        }
    }

    // A filter may remove itself, or another, while it runs.
    bool filtered(const KeyPress& press) const {
        // Iterates over a copy, so changing the list leaves the iterators valid; a filter removed
        // during a press may still see that press.
        const auto current = filters;
        for (auto it = current.rbegin(); it != current.rend(); ++it)
            if (it->second(press))
                return true;
        return false;
    }

    std::vector<KeyPress> queue;
    KeyInput::Handler handler;
    std::vector<std::pair<int, KeyInput::Filter>> filters;
    int lastFilterId = 0;
};

State& state() {
    return Engine::instance().service<State>();
}

constexpr std::array<std::pair<std::string_view, Key>, 13> kNames{{
    {"Escape", Key::Escape},
    {"Back", Key::Back},
    {"PageDown", Key::PageDown},
    {"PageUp", Key::PageUp},
    {"Space", Key::Space},
    {"Up", Key::Up},
    {"Down", Key::Down},
    {"Home", Key::Home},
    {"End", Key::End},
    {"L", Key::Listen},
    {"A", Key::AutoScroll},
    {"Plus", Key::Faster},
    {"Minus", Key::Slower},
}};

} // namespace

void KeyInput::press(KeyPress press) {
    state().queue.push_back(press);
}

void KeyInput::setHandler(Handler handler) {
    state().handler = std::move(handler);
}

int KeyInput::addFilter(Filter filter) {
    State& s = state();
    // Ids count up from 1 and are appended in order, which the reverse walk in filtered() relies
    // on to reach the newest first.
    s.filters.emplace_back(++s.lastFilterId, std::move(filter));
    return s.lastFilterId;
}

void KeyInput::removeFilter(int id) {
    std::erase_if(state().filters, [id](const auto& entry) { return entry.first == id; });
}

std::optional<KeyPress> KeyInput::parse(std::string_view name) {
    constexpr std::string_view shiftPrefix = "Shift+";
    KeyPress press;
    // "Shift+Up" sets shift and leaves "Up" to look up; "Shift+" alone leaves an empty name, which
    // matches nothing.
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
