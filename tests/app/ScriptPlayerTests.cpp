#include "app/InputScript.h"
#include "app/ScriptPlayer.h"
#include "engine/core/Engine.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// A windowed run sleeps until the script's next command, and not at all while a drag moves.
TEST(ScriptPlayer, SecondsUntilNextFollowTheCommandsAndDrags) {
    const ParsedScript parsed = parseInputScript("1 wheel 100 200 -3\n"
                                                 "2 drag 540 1500 540 300 0.5\n"
                                                 "4 pause\n",
                                                 "script.txt");
    ASSERT_FALSE(parsed.error) << *parsed.error;
    Engine engine;
    ScriptPlayer player(parsed.commands, "script.txt", [](const std::string&) { return DeviceStatus{}; });
    const auto tickTo = [&](double time) {
        while (engine.clock().unscaledTime < time - 1e-9) {
            ASSERT_TRUE(player.runDue(engine));
            engine.tick(0.25);
        }
    };
    EXPECT_DOUBLE_EQ(player.secondsUntilNext(0.25), 0.75);
    tickTo(1.5);
    EXPECT_DOUBLE_EQ(player.secondsUntilNext(1.5), 0.5);
    tickTo(2.25);
    EXPECT_EQ(player.secondsUntilNext(2.25), 0) << "a drag moves on every frame";
    tickTo(3);
    EXPECT_DOUBLE_EQ(player.secondsUntilNext(3), 1);
    tickTo(4.25);
    EXPECT_EQ(player.secondsUntilNext(4.25), std::numeric_limits<double>::infinity());
}

} // namespace
