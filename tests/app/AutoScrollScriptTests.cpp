#include "tests/engine/device/TempFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using Json = nlohmann::json;

// The auto-scroll example on the test clock: the pace through book 1's first
// chapter, the pauses for a tap and the chapter list, and the day's reading
// in the statistics window afterwards.
TEST(AutoScrollScript, GlidesAChapterAtItsPaceAndShowsTheReadingInTheStatistics) {
    TempFolder folder;
    const std::string command =
        std::string("cd '") + folder.path().string() +
        "' && '" VELNOR_BINARY
        "' --headless --window 1080x1920 --test-clock 1799096400 --data-dir data --input '" +
        VELNOR_EXAMPLES "/autoscroll.txt' 2> stderr.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << readBytes(folder / "stderr.txt");
    const auto autoScrollOf = [&](const char* file) {
        const Json tree = Json::parse(readBytes(folder / file), nullptr, false);
        for (const auto& node : tree["nodes"])
            if (node.contains("autoScroll"))
                return node["autoScroll"];
        return Json();
    };
    const auto textOf = [&](const char* file, const std::string& suffix) {
        const Json tree = Json::parse(readBytes(folder / file), nullptr, false);
        for (const auto& node : tree["nodes"])
            if (node["active"] == true && node["path"].get<std::string>().ends_with(suffix))
                return node.value("text", "");
        return std::string("<none>");
    };

    // 766 words at 250 a minute: 184 s, within a tenth either side.
    EXPECT_EQ(autoScrollOf("autoscroll-sooner.json")["place"]["chapter"], 1);
    EXPECT_EQ(autoScrollOf("autoscroll-later.json")["place"]["chapter"], 2);
    EXPECT_EQ(autoScrollOf("autoscroll-later.json")["state"], "gliding");
    EXPECT_EQ(autoScrollOf("autoscroll-paused.json")["pause"], "tap");
    EXPECT_EQ(autoScrollOf("autoscroll-list.json")["pause"], "covered");
    EXPECT_EQ(autoScrollOf("autoscroll-after-list.json")["state"], "gliding");

    EXPECT_EQ(textOf("statistics.json", "Periods/today/Value"), "3 min");
    const std::string words = textOf("statistics.json", "Periods/today/Detail");
    EXPECT_TRUE(words.ends_with(" words") && std::atoi(words.c_str()) >= 766) << words;
}

} // namespace
