/*
 * Holds the pointer to the current SDK, without owning it, and converts event parameters to JSON.
 */
#include "platform/AttributionSdk.h"

#include <atomic>

namespace {

std::atomic<AttributionSdk*> s_current = nullptr;

} // namespace

AttributionSdk* AttributionSdk::instance() {
    return s_current.load();
}

void AttributionSdk::setCurrent(AttributionSdk* sdk) {
    s_current.store(sdk);
}

nlohmann::ordered_json attributionParametersJson(const AttributionParameters& parameters) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [name, value] : parameters) {
        // A repeated name keeps its first position but takes the last value.
        object[name] = value;
    }
    return object;
}
