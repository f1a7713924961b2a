#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// Window-event types. The registry defines no sender for them.
enum class EvtType : int32_t {
    StartGame = 0,
};

// A registry of window-event handlers by event type: registration and removal
// only, with no operation that calls them.
class EvtDispatcherLite {
public:
    // A callback taking one argument of any type. Handlers compare like
    // delegates: every copy of a handler equals the others and nothing else, so
    // a handler is removed by passing the same handler that was registered.
    class Handler {
    public:
        Handler() = default;
        explicit Handler(std::function<void(const std::any&)> function)
            : m_function(std::make_shared<const std::function<void(const std::any&)>>(std::move(function))) {}

        void operator()(const std::any& param) const {
            if (m_function && *m_function)
                (*m_function)(param);
        }
        bool operator==(const Handler&) const = default;

    private:
        std::shared_ptr<const std::function<void(const std::any&)>> m_function;
    };

    // Appends the handler to the type's list, which is created on first use;
    // the same handler may stand in a list more than once.
    void Register(EvtType type, Handler handler);
    // Removes the first entry equal to the handler. A list that becomes empty
    // stays under its key.
    void Remove(EvtType type, const Handler& handler);

    // The type's list in registration order; null when the type has none.
    const std::vector<Handler>* handlers(EvtType type) const;

private:
    // Keyed by the integer value of the event type.
    std::map<int32_t, std::vector<Handler>> m_handlers;
};
