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

// A burst of taps due at one moment is spread over frames, in file order, so
// that each frame stays short and a stop request is seen between them.
TEST(ScriptPlayer, ABurstOfPointerInputIsSpreadOverFrames) {
    std::string script;
    const size_t taps = 3 * ScriptPlayer::pointerInputPerFrame + 1;
    for (size_t i = 0; i < taps; ++i)
        script += "1 tap 540 900\n";
    script += "1 quit\n";
    const ParsedScript parsed = parseInputScript(script, "script.txt");
    ASSERT_FALSE(parsed.error) << *parsed.error;
    Engine engine;
    ScriptPlayer player(parsed.commands, "script.txt", [](const std::string&) { return DeviceStatus{}; });
    engine.tick(1);

    int frames = 1;
    while (player.runDue(engine)) {
        EXPECT_EQ(player.secondsUntilNext(engine.clock().unscaledTime), 0) << "the rest is due at once";
        engine.tick(1.0 / 60);
        ++frames;
    }
    EXPECT_EQ(frames, 4) << "the quit comes after the last tap, on the fourth frame";
}

} // namespace
