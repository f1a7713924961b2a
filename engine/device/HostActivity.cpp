/*
 * Holds the pointer to the current host and turns call arguments into JSON text for the log.
 */
#include "engine/device/HostActivity.h"

#include <atomic>
#include <nlohmann/json.hpp>

namespace {

// Not owned: replacing or clearing the pointer deletes nothing.
std::atomic<HostActivity*> s_current{nullptr};

nlohmann::json toJson(const HostArg& arg) {
    return std::visit(
        [](const auto& value) -> nlohmann::json {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::nullptr_t>)
                return nullptr;
            else
                return value;
        },
        arg);
}

} // namespace

HostActivity* HostActivity::instance() {
    return s_current.load();
}

void HostActivity::setCurrentActivity(HostActivity* activity) {
    s_current.store(activity);
}

std::string describeHostArgs(const HostArgs& args) {
    nlohmann::json list = nlohmann::json::array();
    for (const HostArg& arg : args)
        list.push_back(toJson(arg));
    // An indent of -1 keeps the output on one line, and invalid UTF-8 is replaced instead of
    // throwing.
    return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
