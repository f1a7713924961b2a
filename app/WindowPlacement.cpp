#include "app/WindowPlacement.h"

#include "engine/core/Log.h"
#include "engine/device/Preferences.h"

#include <cstdint>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <string>

namespace {

constexpr const char* kKey = "placement";
// Sizes beyond this are not a window anybody had.
constexpr int64_t kLargest = 16384;
// Nor places this far from the origin, on any desktop of displays side by side.
constexpr int64_t kFarthest = 8 * kLargest;

// The member as a whole number within [lowest, highest], or why not, read
// without narrowing: 2^32 + 600 is not 600.
std::optional<int> member(const nlohmann::json& json, const char* name, int64_t lowest, int64_t highest,
                          std::string& problem) {
    const auto found = json.find(name);
    if (found == json.end() || !found->is_number_integer()) {
        problem = fmt::format("no whole number \"{}\"", name);
        return std::nullopt;
    }
    const bool inRange = found->is_number_unsigned()
                             ? found->get<uint64_t>() <= static_cast<uint64_t>(highest)
                             : found->get<int64_t>() >= lowest && found->get<int64_t>() <= highest;
    if (!inRange) {
        problem = fmt::format("\"{}\" {} outside {} to {}", name, found->dump(), lowest, highest);
        return std::nullopt;
    }
    return static_cast<int>(found->get<int64_t>());
}

} // namespace

std::optional<WindowPlacement> WindowPlacement::load(const std::filesystem::path& dataDir) {
    auto store = Preferences::open(dataDir / fileName);
    if (!store.ok() || !store.value().hasKey(kKey))
        return std::nullopt;
    const auto json = nlohmann::json::parse(store.value().getString(kKey), nullptr, false);
    std::string problem = "it is not a JSON object";
    std::optional<int> x, y, width, height;
    if (json.is_object() && (x = member(json, "x", -kFarthest, kFarthest, problem)) &&
        (y = member(json, "y", -kFarthest, kFarthest, problem)) &&
        (width = member(json, "width", 1, kLargest, problem)) &&
        (height = member(json, "height", 1, kLargest, problem)))
        return WindowPlacement{*x, *y, *width, *height};
    Debug::LogError(fmt::format("Window: the kept placement in {} is not used: {}",
                                (dataDir / fileName).string(), problem));
    return std::nullopt;
}

void WindowPlacement::save(const std::filesystem::path& dataDir) const {
    auto store = Preferences::open(dataDir / fileName);
    if (!store.ok())
        return;
    const nlohmann::json json = {{"x", x}, {"y", y}, {"width", width}, {"height", height}};
    // A failed write is logged by the store.
    (void)store.value().setString(kKey, json.dump());
}
