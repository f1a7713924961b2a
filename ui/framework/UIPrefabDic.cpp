/*
 * Reads the JSON resource into a map that UIManager searches by window class name.
 */
#include "ui/framework/UIPrefabDic.h"

#include "engine/core/Log.h"
#include "engine/res/Resources.h"

#include <nlohmann/json.hpp>

void UIPrefabDic::Init() {
    // Filled apart and moved in at the end, so that entries of an earlier load do not survive,
    // even when this one fails.
    std::map<std::string, std::string, std::less<>> prefabs;
    if (const auto text = Resources::loadText(resourcePath)) {
        Debug::Log("UIPrefab=" + *text);
        // With exceptions turned off, malformed text yields a discarded value. That is not an
        // object either, so it takes the same error branch.
        const auto json = nlohmann::json::parse(*text, nullptr, false);
        if (!json.is_object())
            Debug::LogError(std::string(resourcePath) + " is not a JSON object");
        else
            for (const auto& [name, path] : json.items()) {
                if (path.is_string())
                    prefabs.emplace(name, path.get<std::string>());
                else
                    Debug::LogError(std::string(resourcePath) + ": the template path of \"" + name +
                                    "\" is not a string");
            }
    }
    UIPrefabs = std::move(prefabs);
}
