/*
 * Feeds the window dictionary faulty resources from a temporary folder and checks which entries
 * remain. An entry of the wrong type is dropped alone, while a file of the wrong shape or a
 * missing one leaves the dictionary empty; each case logs an error.
 */
#include "engine/core/LogCapture.h"
#include "engine/res/Resources.h"
#include "ui/framework/UIPrefabDic.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(PrefabDictionaryTest, ABadDictionaryLeavesOnlyItsGoodEntries) {
    struct Case {
        const char* name;
        const char* text; // null: no dictionary resource at all
        std::map<std::string, std::string, std::less<>> expected;
        const char* error;
    };
    const Case cases[] = {
        {"a member that is not a string",
         R"({"UIStart": "Start/UIStart", "UIWait": 3})",
         {{"UIStart", "Start/UIStart"}},
         "the template path of \"UIWait\" is not a string"},
        {"not a JSON object", R"(["Start/UIStart"])", {}, "Prefab/UIPrefab is not a JSON object"},
        {"missing", nullptr, {}, "Prefab/UIPrefab"},
    };
    // The process id keeps test processes that run side by side out of each other's folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("velnor-prefab-" + std::to_string(getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the missing case would find the file of the case before.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "Prefab");
        if (c.text)
            std::ofstream(folder / "Prefab/UIPrefab.json") << c.text;
        Resources::setRoots({folder});
        // No expected map holds this entry, so Init must discard old content even when loading
        // fails.
        UIPrefabDic::UIPrefabs = {{"Earlier", "Entry"}};
        LogCapture log;
        UIPrefabDic::Init();
        EXPECT_EQ(UIPrefabDic::UIPrefabs, c.expected);
        EXPECT_TRUE(log.contains(LogLevel::Error, c.error));
    }
    std::filesystem::remove_all(folder);
    Resources::setRoots(Resources::rootsFromEnvironment());
}

} // namespace
