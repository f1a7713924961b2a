#include "engine/res/ComponentRegistry.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace {

// Every component name a node of the template names, its children's included.
void collectComponents(const nlohmann::json& node, std::set<std::string>& names) {
    if (!node.is_object())
        return;
    if (const auto components = node.find("components"); components != node.end() && components->is_array())
        for (const auto& component : *components)
            if (component.is_object() && component.contains("component") &&
                component["component"].is_string())
                names.insert(component["component"].get<std::string>());
    if (const auto children = node.find("children"); children != node.end() && children->is_array())
        for (const auto& child : *children)
            collectComponents(child, names);
}

// This program links what the app links, so a class missing here is missing
// from the app: its templates would load without it.
TEST(ShippedTemplateTest, EveryComponentTheTemplatesNameIsRegisteredInTheApp) {
    const std::filesystem::path prefabs = std::filesystem::path(VELNOR_SOURCE_ASSETS) / "Prefab";
    int templates = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(prefabs)) {
        if (entry.path().extension() != ".json" || entry.path().filename() == "UIPrefab.json")
            continue;
        std::ifstream file(entry.path());
        const nlohmann::json root = nlohmann::json::parse(file, nullptr, false);
        ASSERT_FALSE(root.is_discarded()) << entry.path();
        std::set<std::string> names;
        collectComponents(root, names);
        for (const std::string& name : names)
            EXPECT_NE(ComponentRegistry::instance().find(name), nullptr) << name << " in " << entry.path();
        ++templates;
    }
    EXPECT_GT(templates, 0);
}

} // namespace
