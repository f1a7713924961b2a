/*
 * Passes whole scripts as text to parseInputScript and checks the commands or the error it
 * returns. One long script covers the command kinds, a table of bad scripts covers the messages,
 * and two short tests cover scripts without commands and a leading byte order mark. The second
 * argument is the name that error messages begin with.
 */
#include "app/InputScript.h"

#include <gtest/gtest.h>

namespace {

using Kind = ScriptCommand::Kind;

// The lines also vary their blanks: the move line has spaces at both ends and a tab after its
// time. Two lines may share a time, as wheel and pause do at 2, but time may not go back.
TEST(InputScript, ReadsEveryCommand) {
    const ParsedScript parsed = parseInputScript("# a comment\n"
                                                 "\n"
                                                 "0 tap 540 960\n"
                                                 "0.5 press 10 20\n"
                                                 "  0.5\tmove 11.5 21  \n"
                                                 "1 release 12 22\n"
                                                 "1.25 drag 540 1500 540 300 0.75\n"
                                                 "2 wheel 100 200 -3\n"
                                                 "2 pause\n"
                                                 "3 resume\n"
                                                 "4 send NativeReceiver OnDeviceInfo {\"uuid\": \"a b\"}\n"
                                                 "5 shot out/first shot.png\n"
                                                 "6 quit\n"
                                                 "7 tapnode UIHall/TopBar/btn_money\n"
                                                 "7 pressnode Row 12/Button\n"
                                                 "7 releasenode Button\n"
                                                 "8 dragnode Scroll View/Viewport -20 -900.5 0.25\n"
                                                 "9 tree out/hall tree.json\n",
                                                 "script.txt");
    ASSERT_FALSE(parsed.error) << *parsed.error;
    const auto& c = parsed.commands;
    ASSERT_EQ(c.size(), 16u);
    // In script order; the comment and the blank line give no command, so 18 lines make 16.
    const Kind kinds[] = {Kind::Tap,       Kind::Press,       Kind::Move,     Kind::Release,
                          Kind::Drag,      Kind::Wheel,       Kind::Pause,    Kind::Resume,
                          Kind::Send,      Kind::Shot,        Kind::Quit,     Kind::TapNode,
                          Kind::PressNode, Kind::ReleaseNode, Kind::DragNode, Kind::Tree};
    for (size_t i = 0; i < c.size(); ++i)
        EXPECT_EQ(c[i].kind, kinds[i]) << i;
    EXPECT_EQ(c[0].line, 3);
    EXPECT_EQ(c[0].x1, 540);
    EXPECT_EQ(c[0].y1, 960);
    EXPECT_EQ(c[2].time, 0.5);
    EXPECT_EQ(c[2].x1, 11.5f);
    EXPECT_EQ(c[4].time, 1.25);
    EXPECT_EQ(c[4].y1, 1500);
    EXPECT_EQ(c[4].x2, 540);
    EXPECT_EQ(c[4].y2, 300);
    EXPECT_EQ(c[4].seconds, 0.75);
    EXPECT_EQ(c[5].wheelSteps, -3);
    EXPECT_EQ(c[8].node, "NativeReceiver");
    EXPECT_EQ(c[8].method, "OnDeviceInfo");
    // The text is all that follows the method name, with its own blanks and quotes kept.
    EXPECT_EQ(c[8].text, "{\"uuid\": \"a b\"}");
    EXPECT_EQ(c[9].text, "out/first shot.png");
    EXPECT_EQ(c[10].line, 13);
    // Node paths take the rest of the line, so names may hold blanks.
    EXPECT_EQ(c[11].path, "UIHall/TopBar/btn_money");
    EXPECT_EQ(c[12].path, "Row 12/Button");
    EXPECT_EQ(c[13].path, "Button");
    // The last three words are the numbers and what stands before them is the path, so the blank
    // within Scroll View does not shift them.
    EXPECT_EQ(c[14].path, "Scroll View/Viewport");
    // For a node drag x2 and y2 hold the distance moved, not an end point.
    EXPECT_EQ(c[14].x2, -20);
    EXPECT_EQ(c[14].y2, -900.5f);
    EXPECT_EQ(c[14].seconds, 0.25);
    EXPECT_EQ(c[15].text, "out/hall tree.json");
}

TEST(InputScript, ReportsTheFirstMalformedLineByNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    // A dragnode with 0 -300 0.5 has its three numbers but no path left and fails; a line with
    // only a time counts as a command with an empty name.
    const Case cases[] = {
        {"0 tap 1 2\nsoon tap 1 2\n", "s.txt:2: a line starts with the time in seconds, got \"soon\""},
        {"-1 tap 1 2\n", "s.txt:1: a line starts with the time"},
        {"inf quit\n", "s.txt:1: a line starts with the time"},
        {"1 quit\n0.5 quit\n", "s.txt:2: the time 0.5 goes back before an earlier line"},
        {"# fine\n1 jump 3 4\n", "s.txt:2: unknown command \"jump\""},
        {"1\n", "s.txt:1: unknown command \"\""},
        {"1 tap 3\n", "s.txt:1: tap needs X Y"},
        {"1 tap 3 4 5\n", "s.txt:1: tap needs X Y"},
        {"1 move 3 y\n", "s.txt:1: move needs X Y"},
        {"1 drag 1 2 3 4\n", "s.txt:1: drag needs X1 Y1 X2 Y2 SECONDS"},
        {"1 drag 1 2 3 4 -1\n", "s.txt:1: drag needs X1 Y1 X2 Y2 SECONDS"},
        {"1 wheel 1 2\n", "s.txt:1: wheel needs X Y DY"},
        {"1 pause now\n", "s.txt:1: pause takes no arguments"},
        {"1 send NativeReceiver\n", "s.txt:1: send needs NODE METHOD TEXT"},
        {"1 shot\n", "s.txt:1: shot needs FILE.png"},
        {"\n\n\n1 quit 0\n", "s.txt:4: quit takes no arguments"},
        {"1 tapnode\n", "s.txt:1: tapnode needs PATH"},
        {"1 pressnode /UIHall\n", "s.txt:1: pressnode needs PATH (node names joined by \"/\")"},
        {"1 releasenode UIHall//btn\n", "s.txt:1: releasenode needs PATH (node names joined by \"/\")"},
        {"1 tapnode TopBar/\n", "s.txt:1: tapnode needs PATH (node names joined by \"/\")"},
        {"1 dragnode Scroll 0 -300\n", "s.txt:1: dragnode needs PATH DX DY SECONDS"},
        {"1 dragnode 0 -300 0.5\n", "s.txt:1: dragnode needs PATH DX DY SECONDS"},
        {"1 dragnode Scroll 0 -300 -1\n", "s.txt:1: dragnode needs PATH DX DY SECONDS"},
        {"1 tree\n", "s.txt:1: tree needs FILE.json"},
    };
    for (const auto& c : cases) {
        const ParsedScript parsed = parseInputScript(c.text, "s.txt");
        ASSERT_TRUE(parsed.error) << c.text;
        // rfind from position 0 can match only at the start, so this is a prefix test: file name
        // and line must be exact while the message may go on.
        EXPECT_EQ(parsed.error->rfind(c.error, 0), 0u) << *parsed.error;
        EXPECT_TRUE(parsed.commands.empty());
    }
}

TEST(InputScript, EmptyScriptHasNoCommands) {
    for (const char* text : {"", "\n\n", "# only a comment"}) {
        const ParsedScript parsed = parseInputScript(text, "s.txt");
        EXPECT_FALSE(parsed.error);
        EXPECT_TRUE(parsed.commands.empty());
    }
}

TEST(InputScript, ByteOrderMarkAtTheStartIsSkipped) {
    // The literal is split after the mark because a hex escape takes every hex digit that follows,
    // and would swallow the 0 of 0.5.
    const ParsedScript parsed = parseInputScript("\xEF\xBB\xBF"
                                                 "0.5 tap 10 20\n1 quit\n",
                                                 "s.txt");
    ASSERT_FALSE(parsed.error) << *parsed.error;
    ASSERT_EQ(parsed.commands.size(), 2u);
    EXPECT_EQ(parsed.commands[0].kind, ScriptCommand::Kind::Tap);
    EXPECT_EQ(parsed.commands[0].time, 0.5);
    // Only at the very start: elsewhere it is part of a line.
    EXPECT_TRUE(parseInputScript("0.5 tap 10 20\n\xEF\xBB\xBF"
                                 "1 quit\n",
                                 "s.txt")
                    .error);
}

} // namespace
