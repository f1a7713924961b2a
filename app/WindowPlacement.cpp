/*
 * Keeps a window's position and size as one JSON string in a preferences store, which save writes
 * and load reads back by the same four keys. load gives a placement only when all four values are
 * present and the size is plausible; otherwise it gives none.
 */
#include "app/WindowPlacement.h"

#include "engine/core/Log.h"
#include "engine/device/Preferences.h"

#include <nlohmann/json.hpp>

namespace {

constexpr const char* kKey = "placement";
// Sizes beyond this are not a window anybody had.
constexpr int kLargest = 16384;

} // namespace

std::optional<WindowPlacement> WindowPlacement::load(const std::filesystem::path& dataDir) {
    auto store = Preferences::open(dataDir / fileName);
    if (!store.ok() || !store.value().hasKey(kKey))
        return std::nullopt;
    // With exceptions turned off, malformed text yields a discarded value, which is not an object,
    // so the loop below returns nullopt.
    const auto json = nlohmann::json::parse(store.value().getString(kKey), nullptr, false);
    WindowPlacement placement;
    for (auto [name, field] :
         {std::pair{"x", &placement.x}, std::pair{"y", &placement.y}, std::pair{"width", &placement.width},
          std::pair{"height", &placement.height}}) {
        if (!json.is_object() || !json.contains(name) || !json[name].is_number_integer())
            return std::nullopt;
        *field = json[name].get<int>();
    }
    // A width of 16384 passes and 16385 does not. The position has no limits, and x and y may be
    // negative.
    if (placement.width <= 0 || placement.height <= 0 || placement.width > kLargest ||
        placement.height > kLargest)
        return std::nullopt;
    return placement;
}

void WindowPlacement::save(const std::filesystem::path& dataDir) const {
    auto store = Preferences::open(dataDir / fileName);
    if (!store.ok())
        return;
    const nlohmann::json json = {{"x", x}, {"y", y}, {"width", width}, {"height", height}};
    // A failed write is logged by the store.
    (void)store.value().setString(kKey, json.dump());
}
