/*
 * Runs the built velnor program as a child process and checks what it leaves behind: its exit
 * status, standard error, log, pictures, UI trees and saved data. startVelnor spawns the program
 * inside a temporary folder and runVelnor waits for it; small helpers then turn the files in that
 * folder into textures and JSON for the checks. Runs that use the same folder share its data
 * folder and output files, so a second run sees what the first one stored. The tests expect status
 * 0 for a good run, 1 for a failed read, write or start, 2 for a bad option, scene or script, and
 * 3 when a node command finds no node.
 */
#include "economy/CToolsAes.h"
#include "economy/LocalSaveManager.h"
#include "engine/device/Preferences.h"
#include "engine/res/ImageFile.h"
#include "tests/engine/device/TempFolder.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

// POSIX leaves this declaration to the program. Handing it to posix_spawn gives the child this
// process's environment, which is how the SDL_VIDEODRIVER set by a test below reaches velnor.
extern char** environ;

namespace {

// Starts the velnor program with these arguments in the folder, with a fresh
// data folder inside it; its standard error goes to stderr.txt there, its
// standard output to stdout.txt when kept. -1 when it cannot be started.
pid_t startVelnor(const TempFolder& folder, std::vector<std::string> arguments, bool keepStdout = false) {
    // The first entry becomes argv[0]. The caller's arguments come after the default --data-dir,
    // so a test can pass its own --data-dir, and the later one is expected to win.
    arguments.insert(arguments.begin(), {VELNOR_BINARY, "--data-dir", (folder / "data").string()});
    // posix_spawn takes plain pointers, and these point into the strings of `arguments`. That
    // vector must not grow or change between here and the spawn.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    // The list has no length of its own: posix_spawn reads it up to this null pointer.
    argv.push_back(nullptr);
    const std::string errors = (folder / "stderr.txt").string();
    const std::string output = keepStdout ? (folder / "stdout.txt").string() : "/dev/null";
    // The child carries out the actions in the order they are added: it opens both files first and
    // changes its folder last.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // O_TRUNC empties the file for each run, so after several runs in one folder the text read
    // back belongs to the last run alone.
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Running inside the folder lets scripts and options use bare names such as script.txt or
    // shot.png, and error messages then show those same short names.
    posix_spawn_file_actions_addchdir_np(&actions, folder.path().c_str());
    pid_t pid = 0;
    // posix_spawn returns an error number directly instead of -1 with errno, so 0 is the one value
    // that means success and makes `pid` valid.
    const int spawned = posix_spawn(&pid, VELNOR_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// Runs the velnor program as startVelnor does and returns its exit status;
// its standard error goes to `stderrText`, its standard output to
// `stdoutText` when given.
int runVelnor(const TempFolder& folder, std::vector<std::string> arguments, std::string& stderrText,
              std::string* stdoutText = nullptr) {
    // Standard output is kept only when the caller wants it; otherwise it goes to /dev/null and
    // stdout.txt is not written.
    const pid_t pid = startVelnor(folder, std::move(arguments), stdoutText != nullptr);
    if (pid < 0)
        return -1;
    // The wait has no time limit, so a run needs a quit command, --seconds or a failure to end it.
    // Both texts are read after the wait, when the child can no longer add to them.
    int status = 0;
    waitpid(pid, &status, 0);
    stderrText = readBytes(folder / "stderr.txt");
    if (stdoutText)
        *stdoutText = readBytes(folder / "stdout.txt");
    // A run killed by a signal has no exit status. It gives -1, the same as a failed start, which
    // matches none of the statuses the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Null when the file cannot be loaded as an image, so the result also serves as a check that a run
// wrote a usable picture.
std::shared_ptr<Texture> picture(const std::filesystem::path& file) {
    auto loaded = ImageFile::load(file, file.filename().string());
    return loaded.ok() ? loaded.value() : nullptr;
}

using Json = nlohmann::json;

// The last argument turns exceptions off: text that is not JSON gives a discarded value, for which
// is_object() is false, instead of throwing in the middle of a test.
Json readTree(const std::filesystem::path& file) {
    return Json::parse(readBytes(file), nullptr, false);
}

// The active node whose path ends with `suffix`; null when there is none.
const Json* activeNode(const Json& tree, const std::string& suffix) {
    // The tree is const, so looking up a key cannot add it: "nodes", and "path" in each node, must
    // be there. The pointer returned leads into `tree` and is valid only as long as that tree
    // lives.
    for (const auto& node : tree["nodes"]) {
        const std::string path = node["path"];
        // The size test comes first because the subtraction is unsigned and would wrap for a path
        // shorter than the suffix. The match is on characters, not on whole path parts: "Row1"
        // also fits a path ending in "OtherRow1". The first match in the tree's order wins.
        if (node["active"] == true && path.size() >= suffix.size() &&
            path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            return &node;
    }
    return nullptr;
}

// The pixels of rows [top, bottom) of a picture.
std::vector<uint8_t> band(const Texture& texture, int top, int bottom) {
    // A pixel takes four bytes. For a picture 540 wide a row is 2160 bytes, so rows 130 to 960
    // start at byte 280800 and span 830 rows, or 1792800 bytes. The caller must keep 0 <= top <=
    // bottom <= height, as nothing here clamps them.
    const auto& pixels = texture.pixels();
    const size_t row = size_t(texture.width()) * 4;
    return {pixels.begin() + ptrdiff_t(row * size_t(top)), pixels.begin() + ptrdiff_t(row * size_t(bottom))};
}

TEST(ScriptedRun, TapsDragsAndShotsDriveTheTestScene) {
    TempFolder folder;
    // At 540 x 960 pixels a design unit is half a pixel. The first row's
    // button lies at about (540, 426) units, the toggle at (800, 170).
    writeBytes(folder / "script.txt", "# the scroll test scene\n"
                                      "0.5 shot " +
                                          (folder / "start.png").string() +
                                          "\n"
                                          "0.6 tap 540 426\n"
                                          "0.8 drag 540 1600 540 400 0.5\n"
                                          "2.5 shot " +
                                          (folder / "scrolled.png").string() +
                                          "\n"
                                          "2.6 tap 800 170\n"
                                          "3 shot " +
                                          (folder / "dark.png").string() +
                                          "\n"
                                          "3 pause\n"
                                          "3.1 resume\n"
                                          "3.2 send TestScroll SetStatus Hello from the host\n"
                                          "3.5 quit\n");
    std::string errors;
    // ASSERT rather than EXPECT: after a failed run the files read below would be absent or
    // incomplete, and their checks would only hide the real message in `errors`.
    ASSERT_EQ(runVelnor(folder,
                        {"--headless", "--scene", "TestScroll", "--input", (folder / "script.txt").string(),
                         "--screenshot", (folder / "last.png").string()},
                        errors),
              0)
        << errors;
    const auto start = picture(folder / "start.png");
    const auto scrolled = picture(folder / "scrolled.png");
    const auto dark = picture(folder / "dark.png");
    // The three pictures come from shot commands and last.png from --screenshot, so this also
    // shows that both ways of taking a picture work in one run.
    ASSERT_TRUE(start && scrolled && dark && picture(folder / "last.png"));
    // No --window is given, so this is the size a headless run takes by default.
    EXPECT_EQ(start->width(), 540);
    EXPECT_EQ(start->height(), 960);
    // The list moved under a header that stayed; the toggle then changed the rows.
    EXPECT_NE(band(*start, 130, 960), band(*scrolled, 130, 960));
    // Row 130 is 260 design units down, near the top of the list, so the header is left out of the
    // comparison. A change in the header alone, such as the toggle's own look, cannot satisfy
    // these checks.
    EXPECT_NE(band(*scrolled, 130, 960), band(*dark, 130, 960));

    // Pause, resume and send leave nothing in the pictures that is checked here, so the log is the
    // evidence that they reached the scene, and that the taps hit the intended controls.
    const std::string log = readBytes(folder / "data/velnor.log");
    EXPECT_NE(log.find("TestScrollScene: Tapped Row1"), std::string::npos) << log;
    EXPECT_NE(log.find("TestScrollScene: Dark rows"), std::string::npos) << log;
    EXPECT_NE(log.find("TestScrollScene: Paused"), std::string::npos) << log;
    EXPECT_NE(log.find("TestScrollScene: Resumed"), std::string::npos) << log;
    // The send command must pass on all the text after the method name as one argument, spaces
    // included; cutting it at the first space would leave only "Hello".
    EXPECT_NE(log.find("TestScrollScene: Hello from the host"), std::string::npos) << log;
}

// The script is checked as a whole before its first command runs. The shot at second 0 is valid
// and due at once, yet it must not be taken, because a later line is wrong.
TEST(ScriptedRun, MalformedScriptStopsWithStatusTwoBeforeRunning) {
    TempFolder folder;
    writeBytes(folder / "script.txt", "0 shot " + (folder / "never.png").string() + "\n\n1 tap 10\n");
    std::string errors;
    EXPECT_EQ(runVelnor(folder, {"--headless", "--input", (folder / "script.txt").string()}, errors), 2);
    EXPECT_NE(errors.find("script.txt:3: tap needs X Y"), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(folder / "never.png"));
}

// There is no script here: --seconds alone ends the run, and the picture is taken on the way out
// at the size given to --window.
TEST(ScriptedRun, ScreenshotAtExitHasTheWindowSize) {
    TempFolder folder;
    std::string errors;
    ASSERT_EQ(runVelnor(folder,
                        {"--headless", "--window", "270x480", "--scene", "TestScroll", "--seconds", "0.5",
                         "--screenshot", (folder / "last.png").string()},
                        errors),
              0)
        << errors;
    const auto last = picture(folder / "last.png");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->width(), 270);
    EXPECT_EQ(last->height(), 480);
}

TEST(ScriptedRun, HelpAndVersionAnswerOnStandardOutputWithStatusZero) {
    TempFolder folder;
    std::string errors;
    std::string output;
    // Passing `output` makes startVelnor keep standard output, which is where the answer has to
    // appear.
    EXPECT_EQ(runVelnor(folder, {"--help"}, errors, &output), 0) << errors;
    EXPECT_TRUE(output.starts_with("Usage: velnor [options]")) << output;
    EXPECT_EQ(runVelnor(folder, {"--version"}, errors, &output), 0) << errors;
    EXPECT_TRUE(output.starts_with("velnor ") && output.ends_with("\n")) << output;
    // `errors` now holds the text of the --version run alone, since each run replaces it.
    EXPECT_EQ(errors, "");
}

// A size that cannot be parsed, a scene that does not exist and a script that cannot be read all
// end with the same status, so the message is what tells them apart. The first must print the
// usage text as well.
TEST(ScriptedRun, BadOptionsAndScenesStopWithStatusTwo) {
    TempFolder folder;
    std::string errors;
    EXPECT_EQ(runVelnor(folder, {"--headless", "--window", "big"}, errors), 2);
    EXPECT_NE(errors.find("--window needs a size"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Usage: velnor"), std::string::npos) << errors;
    EXPECT_EQ(runVelnor(folder, {"--headless", "--scene", "Nowhere"}, errors), 2);
    EXPECT_NE(errors.find("there is no scene \"Nowhere\""), std::string::npos) << errors;
    EXPECT_EQ(runVelnor(folder, {"--headless", "--input", (folder / "missing.txt").string()}, errors), 2);
    EXPECT_NE(errors.find("cannot read the input script"), std::string::npos) << errors;
}

// The script addresses nodes by the end of their path instead of by coordinates. The press and
// release on Row2, a tenth of a second apart, must together count as a tap, which the log
// confirms.
TEST(ScriptedRun, NodeCommandsTapAndDragNodesAtAnyWindowShape) {
    TempFolder folder;
    // A taller shape than the design's: every row sits lower on the screen
    // than at 1080 x 1920 in pixels, but no script line changes.
    writeBytes(folder / "script.txt", "0.5 tree start.json\n"
                                      "0.6 tapnode Row1/Button\n"
                                      "0.8 pressnode Row2/Button\n"
                                      "0.9 releasenode Row2/Button\n"
                                      "1 tapnode DarkRows\n"
                                      "1.2 dragnode Row2/Text 0 -600 0.4\n"
                                      "2.5 tree scrolled.json\n"
                                      "2.6 quit\n");
    std::string errors;
    ASSERT_EQ(
        runVelnor(folder,
                  {"--headless", "--window", "540x1200", "--scene", "TestScroll", "--input", "script.txt"},
                  errors),
        0)
        << errors;
    // Files are looked up in the folder although the script gave bare names, because the program
    // runs there.
    const std::string log = readBytes(folder / "data/velnor.log");
    EXPECT_NE(log.find("TestScrollScene: Tapped Row1"), std::string::npos) << log;
    EXPECT_NE(log.find("TestScrollScene: Tapped Row2"), std::string::npos) << log;
    EXPECT_NE(log.find("TestScrollScene: Dark rows"), std::string::npos) << log;

    const Json start = readTree(folder / "start.json");
    const Json scrolled = readTree(folder / "scrolled.json");
    ASSERT_TRUE(start.is_object() && scrolled.is_object());
    // The width is fixed at 1080 units, so 540 pixels give a scale of 0.5, and 1200 pixels of
    // height become 1200 / 0.5 = 2400 units. The width fills the window, so nothing is left over
    // at the left.
    EXPECT_EQ(start["canvas"], (Json{{"width", 1080}, {"height", 2400}, {"left", 0}, {"scale", 0.5}}));
    // These pointers lead into `start` and `scrolled`, which is why both trees are kept as
    // variables until the end of the test.
    const Json* toggleBefore = activeNode(start, "Header/DarkRows");
    const Json* toggleAfter = activeNode(scrolled, "Header/DarkRows");
    const Json* scroll = activeNode(start, "TestScroll/Scroll");
    const Json* rowBefore = activeNode(start, "Content/Row1");
    const Json* rowAfter = activeNode(scrolled, "Content/Row1");
    ASSERT_TRUE(toggleBefore && toggleAfter && scroll && rowBefore && rowAfter);
    EXPECT_EQ((*toggleBefore)["isOn"], false);
    EXPECT_EQ((*toggleAfter)["isOn"], true);
    // The list keeps its margins and takes up the extra height: 1080 - 24 - 24 = 1032 wide, and
    // 2400 - 264 - 24 = 2112 high.
    EXPECT_EQ((*scroll)["rect"], (Json{{"x", 24}, {"y", 264}, {"width", 1032}, {"height", 2400 - 264 - 24}}));
    // The drag moved the list up by at least its length.
    EXPECT_LT((*rowAfter)["rect"]["y"].get<double>(), (*rowBefore)["rect"]["y"].get<double>() - 600);
}

// The two failures differ in what they do to the run. A node that is not found ends it at once
// with status 3; a file that cannot be written lets the later commands go on and turns the final
// status into 1.
TEST(ScriptedRun, FailingNodeAndTreeCommandsNameTheirLine) {
    TempFolder folder;
    std::string errors;
    writeBytes(folder / "script.txt", "0.5 tapnode Row1/Button\n"
                                      "# the sample row is never active\n"
                                      "1 tapnode Content/Sample\n"
                                      "1.5 shot never.png\n");
    EXPECT_EQ(runVelnor(folder, {"--headless", "--scene", "TestScroll", "--input", "script.txt"}, errors), 3);
    EXPECT_NE(errors.find("script.txt:3: no active node on screen matches \"Content/Sample\""),
              std::string::npos)
        << errors;
    // The shot was due half a second after the failed tap, so its absence shows that the run
    // stopped there.
    EXPECT_FALSE(std::filesystem::exists(folder / "never.png"));

    // A tree that cannot be written fails the run once it is over.
    writeBytes(folder / "script.txt", "0.5 tree missing/tree.json\n"
                                      "1 tree tree.json\n"
                                      "1.5 quit\n");
    EXPECT_EQ(runVelnor(folder, {"--headless", "--scene", "TestScroll", "--input", "script.txt"}, errors), 1);
    EXPECT_NE(errors.find("script.txt:1: cannot write the UI tree to missing/tree.json"), std::string::npos)
        << errors;
    // The second tree command came after the failed one, so this file shows that the run carried
    // on.
    EXPECT_TRUE(std::filesystem::exists(folder / "tree.json"));
}

// Keeps the example script in working order: the alert must be absent at first, be there in the
// middle and be gone at the end, with the start screen still active behind it.
TEST(ScriptedRun, ExampleWalkTapsThroughTheScreensHeadless) {
    TempFolder folder;
    std::string errors;
    // The path is joined by the compiler from adjacent literals, so VELNOR_EXAMPLES has to be
    // defined as a string literal and not as a variable.
    ASSERT_EQ(runVelnor(folder, {"--headless", "--input", VELNOR_EXAMPLES "/walk.txt"}, errors), 0) << errors;
    const Json loading = readTree(folder / "loading.json");
    const Json alert = readTree(folder / "alert.json");
    const Json closed = readTree(folder / "closed.json");
    EXPECT_TRUE(activeNode(loading, "UIStart/Progress/percentText"));
    EXPECT_FALSE(activeNode(loading, "UIAlert"));
    EXPECT_TRUE(activeNode(alert, "UIAlert/Panel/Buttons/btn_ok"));
    EXPECT_TRUE(activeNode(closed, "UIStart/Progress/percentText"));
    EXPECT_FALSE(activeNode(closed, "UIAlert"));
    for (const char* shot : {"loading.png", "alert.png", "closed.png"})
        EXPECT_TRUE(picture(folder / shot)) << shot;
}

// The example runs at full design size. Each picture must load, but only the last state is checked
// by its nodes: the terms panel open while the side bar is active.
TEST(ScriptedRun, ExampleHallWalkOpensEachPanel) {
    TempFolder folder;
    std::string errors;
    ASSERT_EQ(runVelnor(folder,
                        {"--headless", "--window", "1080x1920", "--input", VELNOR_EXAMPLES "/hall.txt"},
                        errors),
              0)
        << errors;
    for (const char* shot :
         {"hall.png", "expanded.png", "detail.png", "auto-unlock.png", "menu.png", "terms.png"})
        EXPECT_TRUE(picture(folder / shot)) << shot;
    const Json terms = readTree(folder / "terms.json");
    EXPECT_TRUE(activeNode(terms, "UIHall/side_bar"));
    EXPECT_TRUE(activeNode(terms, "terms_panel")) << terms.dump();
}

// Without a display a window would run unseen: velnor says so, names the
// way to run without one, and stops at once.
TEST(DesktopRun, RefusesToRunWithoutADisplay) {
    // These SDL video drivers put nothing on a screen, so they stand for a machine without a
    // display.
    for (const char* driver : {"dummy", "offscreen"}) {
        SCOPED_TRACE(driver);
        TempFolder folder;
        // This changes the test's own environment, which the child inherits. It is removed right
        // after the run and before the checks, so the other tests do not start with it.
        setenv("SDL_VIDEODRIVER", driver, 1);
        std::string errors;
        // No --headless is passed, as that is the option the message has to name. The sixty
        // seconds bound the run should it start after all.
        const int status = runVelnor(folder, {"--seconds", "60"}, errors);
        unsetenv("SDL_VIDEODRIVER");
        EXPECT_EQ(status, 1);
        EXPECT_NE(errors.find("no display"), std::string::npos) << errors;
        EXPECT_NE(errors.find("--headless"), std::string::npos) << errors;
    }
}

// In a landscape window the screens stand in a phone-shaped column at its
// centre: every control of the hall, its detail sheet, side menu and panels
// lies inside the window, and a tap at a tree's coordinates reaches the node.
TEST(ScriptedRun, LandscapeWindowKeepsEveryControlInside) {
    // The script leaves a pause between opening a panel and writing its tree, and presses Escape
    // before going on to the next one, so each tree shows one state of the hall.
    TempFolder folder;
    writeBytes(folder / "script.txt", "3.5 tree hall.json\n"
                                      "3.6 tap 200 560\n"
                                      "4.2 tree detail.json\n"
                                      "4.3 key Escape\n"
                                      "4.5 tapnode btn_sidebar\n"
                                      "5.0 tree menu.json\n"
                                      "5.1 tapnode side_bar/Menu/btn_terms\n"
                                      "5.5 tree terms.json\n"
                                      "5.6 key Escape\n"
                                      "5.7 tapnode side_bar/Menu/btn_about\n"
                                      "6.1 tree about.json\n"
                                      "6.2 quit\n");
    std::string errors;
    ASSERT_EQ(runVelnor(folder, {"--headless", "--window", "1280x720", "--input", "script.txt"}, errors), 0)
        << errors;
    // Goes by the start of the node's name. "terms_panel_btn_" needs an entry of its own because
    // such a name does not begin with "btn_".
    const auto isControl = [](const std::string& name) {
        for (const char* control : {"btn_", "Close", "AutoUnlock", "expand_arrow", "terms_panel_btn_"})
            if (name.starts_with(control))
                return true;
        return false;
    };
    for (const char* file : {"hall.json", "detail.json", "menu.json", "terms.json", "about.json"}) {
        SCOPED_TRACE(file);
        const Json tree = readTree(folder / file);
        ASSERT_TRUE(tree.is_object());
        const Json& canvas = tree["canvas"];
        // Scale is pixels per unit, and left is the free space beside the column in units. For
        // instance, a scale of 0.375 with a height of 1920 and a left of 1166.67 meets both
        // checks: (2333.33 + 1080) * 0.375 = 1280 and 1920 * 0.375 = 720. One pixel of difference
        // is allowed for rounding.
        const double scale = canvas["scale"], left = canvas["left"];
        // The column is centred and as high as the window.
        EXPECT_NEAR((left * 2 + 1080) * scale, 1280, 1);
        EXPECT_NEAR(double(canvas["height"]) * scale, 720, 1);
        // Counts the controls that were really checked, so that a tree without any, or a renamed
        // set of nodes, cannot pass with an empty loop.
        int controls = 0;
        for (const Json& node : tree["nodes"]) {
            const std::string path = node["path"];
            // Rows scrolled out of the list's view are reached by scrolling.
            if (node["active"] != true || !node.contains("rect") || !isControl(node["name"]) ||
                path.find("book_scroll_content") != std::string::npos)
                continue;
            ++controls;
            const Json& rect = node["rect"];
            // Rectangles are measured in units from the column's own left edge, so the limits are
            // 0 and 1080 whatever space lies beside it.
            const double x = rect["x"], y = rect["y"], width = rect["width"], height = rect["height"];
            EXPECT_GE(x, 0) << path;
            EXPECT_GE(y, 0) << path;
            EXPECT_LE(x + width, 1080) << path;
            EXPECT_LE(y + height, double(canvas["height"])) << path;
        }
        EXPECT_GE(controls, 2);
    }
    // The loop above would also pass if a panel had never opened, since the hall has controls of
    // its own. These checks show that each panel was up when its tree was written.
    EXPECT_TRUE(activeNode(readTree(folder / "detail.json"), "book_detail_panel/Sheet/Header/Close"));
    EXPECT_TRUE(activeNode(readTree(folder / "terms.json"), "terms_panel/Card/Head/Close"));
    EXPECT_TRUE(activeNode(readTree(folder / "about.json"), "about/Card/Close"));
    // Escape must have closed the terms panel before the about panel was opened.
    EXPECT_FALSE(activeNode(readTree(folder / "about.json"), "terms_panel/Card/Head/Close"));
}

} // namespace

namespace {

// Each run ends with the status it says and names what went wrong.
TEST(RunStatus, FailuresAreReportedWithTheirStatus) {
    // One row of the table: extra arguments and a script, with the status the run must return and
    // a text its standard error must contain.
    struct Case {
        const char* name;
        std::string script;
        std::vector<std::string> arguments;
        int status;
        std::string message;
    };
    // /dev/full exists and can be opened, so the refusal must come from the kind of file it is.
    // The script with the byte-order mark is split into two literals because a hex escape takes in
    // every hex digit that follows: "\xBF0" would be read as one longer escape.
    const Case cases[] = {
        {"a shot that cannot be written",
         "0.5 shot /dev/full\n1 quit\n",
         {"--input", "script.txt"},
         1,
         "script.txt:1: Cannot write /dev/full: it is a character device, not a regular file"},
        {"a screenshot at exit that cannot be written",
         "",
         {"--seconds", "0.2", "--screenshot", "/dev/full"},
         1,
         "velnor: Cannot write /dev/full: it is a character device, not a regular file"},
        {"an input script that is a folder",
         "",
         {"--input", "."},
         2,
         "cannot read the input script .: Cannot read .: it is a folder, not a regular file"},
        {"a missing assets folder",
         "",
         {"--assets", "no-such-assets"},
         1,
         "the assets folder no-such-assets does not exist or is not a folder"},
        {"an empty assets folder", "", {"--assets", "empty"}, 1, "the assets folder empty is empty"},
        {"a script starting with a byte-order mark",
         "\xEF\xBB\xBF"
         "0.2 quit\n",
         {"--input", "script.txt"},
         0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own folder, so no stored data or output carries over from the case
        // before.
        TempFolder folder;
        writeBytes(folder / "script.txt", c.script);
        // Made for every case, though only the empty assets case uses it. The folder
        // no-such-assets is deliberately left out.
        std::filesystem::create_directory(folder / "empty");
        std::vector<std::string> arguments = {"--headless", "--scene", "TestScroll", "--window", "90x160"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        std::string errors;
        EXPECT_EQ(runVelnor(folder, arguments, errors), c.status) << errors;
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
}

// The data folder holds the save and the log: a folder made by the app and
// the files in it are the user's alone, whatever the umask; and a FIFO in
// place of a file stops the run with a message instead of hanging it.
TEST(RunStatus, DataFolderIsPrivateAndSpecialFilesStopTheRun) {
    TempFolder folder;
    // The child inherits the umask. With 0 nothing is masked, so private permissions can come only
    // from the modes the app itself asks for. The variable hides the function of the same name,
    // hence the :: in front of the calls.
    const mode_t umask = ::umask(0);
    std::string errors;
    const int status = runVelnor(folder, {"--headless", "--seconds", "0.5"}, errors);
    // The folders above the data folder that the app makes, as ~/.local/share for the default one.
    const int nested = runVelnor(
        folder, {"--headless", "--seconds", "0.1", "--data-dir", "home/.local/share/velnor"}, errors);
    ::umask(umask);
    // Checked only after the old umask is back: a failed ASSERT leaves the test at once and would
    // otherwise keep the mask at 0 for the tests that follow.
    ASSERT_EQ(status, 0) << errors;
    ASSERT_EQ(nested, 0) << errors;
    // Keeps only the read, write and execute bits of owner, group and others, so that special bits
    // such as setgid do not disturb the comparison.
    const auto perms = [](const std::filesystem::path& path) {
        return std::filesystem::status(path).permissions() & std::filesystem::perms::all;
    };
    EXPECT_EQ(perms(folder / "data"), std::filesystem::perms::owner_all);
    for (const char* made : {"home", "home/.local", "home/.local/share", "home/.local/share/velnor"})
        EXPECT_EQ(perms(folder / made), std::filesystem::perms::owner_all) << made;
    // Every entry must be exactly 0600. This covers whatever the run created, without a list of
    // names, and a subfolder with mode 0700 would fail here too.
    for (const auto& entry : std::filesystem::directory_iterator(folder / "data")) {
        EXPECT_EQ(perms(entry.path()),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << entry.path();
    }

    // The earlier run made these as regular files. Opening a FIFO to read waits for a writer, and
    // there is none, so an app that simply opened it would never return.
    for (const char* name : {"preferences.json", "host-state.json"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = folder / "data" / name;
        std::filesystem::remove(file);
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        EXPECT_EQ(runVelnor(folder, {"--headless", "--seconds", "0.5"}, errors), 1);
        EXPECT_NE(errors.find(file.string() + ": it is a FIFO, not a regular file"), std::string::npos)
            << errors;
        // Removed so that the next round meets only its own FIFO.
        std::filesystem::remove(file);
    }
}

// Opening a FIFO for writing waits for a reader; the app must refuse it instead.
TEST(ScriptedRun, FifosInPlaceOfFilesItWritesAreRefusedNotWaitedOn) {
    TempFolder folder;
    // The app normally makes this folder itself; here it has to exist beforehand to hold the FIFO.
    std::filesystem::create_directories(folder / "data");
    const std::filesystem::path spool = folder / "data" / "analytics-events.jsonl";
    ASSERT_EQ(::mkfifo(spool.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((folder / "shot.png").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((folder / "tree.json").c_str(), 0600), 0);
    // All three commands are due at the same moment and run in file order, so both writes are
    // tried before the quit.
    writeBytes(folder / "script.txt", "4 shot shot.png\n4 tree tree.json\n4 quit\n");
    std::string errors;

    // One run meets all three FIFOs. It must get through to its end, report each of them and
    // return 1.
    EXPECT_EQ(runVelnor(folder, {"--headless", "--input", "script.txt"}, errors), 1);

    // The app writes this file on its own account, so the message names the path in the data
    // folder and no script line.
    EXPECT_NE(errors.find(spool.string() + ": it is a FIFO, not a regular file"), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("script.txt:1: Cannot write shot.png: it is a FIFO, not a regular file"),
              std::string::npos)
        << errors;
    EXPECT_NE(
        errors.find("script.txt:2: cannot write the UI tree to tree.json: Cannot write tree.json: it is a "
                    "FIFO, not a regular file"),
        std::string::npos)
        << errors;
}

// Waits, polling, until the condition holds or the seconds have passed.
bool eventually(double seconds, const std::function<bool()>& condition) {
    // The steady clock is not moved by changes to the system time, which could otherwise shorten
    // or stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the deadline, so it is tried at least once even with zero
    // seconds, and it is not called again after it has held.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A million taps on a cover of the hall, each opening its panel: SIGTERM in
// the middle of them ends the run cleanly, instead of when they are done.
TEST(ScriptedRun, TermEndsARunInTheMiddleOfALongScript) {
    TempFolder folder;
    // The memory command comes first at second 4, so its file appears just as the taps are about
    // to begin. The test uses it as the signal that the run has reached them.
    std::string script = "4 memory started.txt\n";
    // Each line is 14 bytes, so the script comes to about 14 million bytes, which the program has
    // to read and parse before it starts.
    for (int i = 0; i < 1'000'000; ++i)
        script += "4 tap 270 600\n";
    script += "5 quit\n";
    writeBytes(folder / "script.txt", script);
    const pid_t pid = startVelnor(folder, {"--headless", "--input", "script.txt"});
    ASSERT_GT(pid, 0);
    int status = 0;
    // With WNOHANG waitpid does not block: it returns 0 while the child runs, and the child's pid
    // on the call that collects its exit status.
    const auto exited = [&] { return waitpid(pid, &status, WNOHANG) == pid; };
    // The long limit covers start-up and the parsing of the script. A run that ends early also
    // stops the wait.
    ASSERT_TRUE(eventually(60, [&] { return std::filesystem::exists(folder / "started.txt") || exited(); }));

    ::kill(pid, SIGTERM);
    // Ten seconds tell a run that stops from one that goes on for minutes.
    const bool ended = eventually(10, exited);
    if (!ended) {
        ::kill(pid, SIGKILL);
        // After SIGKILL the child still has to be collected, or it would stay behind as a zombie.
        // This wait is short, since the signal cannot be ignored.
        waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(ended) << "SIGTERM did not end the run";
    // Dying from the signal is not enough: the run must catch SIGTERM and exit by itself with
    // status 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readBytes(folder / "stderr.txt");
}

// The run is verbose because the link it would open is looked for in the text on standard error.
TEST(ScriptedRun, ExampleAboutWalkTapsTheWritersLink) {
    TempFolder folder;
    std::string errors;
    ASSERT_EQ(runVelnor(folder,
                        {"--headless", "--window", "1080x1920", "--verbose", "--input",
                         VELNOR_EXAMPLES "/about.txt"},
                        errors),
              0)
        << errors;
    EXPECT_NE(errors.find("mailto:writers@velnor.app?subject=To%20be%20a%20writer"), std::string::npos)
        << errors;
    for (const char* shot : {"detail.png", "about.png"})
        EXPECT_TRUE(picture(folder / shot)) << shot;
}

// The decrypted save document of a run's data folder.
Json savedDocument(const TempFolder& folder) {
    // Opens the store in the test's own process, so it is meant for use after the run has ended. A
    // store that cannot be opened, one without a save and a save that cannot be decoded all give a
    // null value; decoded text that is not JSON gives a discarded one.
    auto store = Preferences::open(folder / "data" / "preferences.json");
    if (!store.ok() || !store.value().hasKey(LocalSaveManager::saveKey))
        return {};
    const std::optional<std::string> text =
        LocalSaveManager::decodeStr(store.value().getString(LocalSaveManager::saveKey));
    return text ? Json::parse(*text, nullptr, false) : Json();
}

// The store held a balance of 77, and then its file was damaged: the hall
// starts from the previous generation and says so.
TEST(ScriptedRun, DamagedStoreStartsFromThePreviousGenerationAndTellsOnTheHall) {
    TempFolder folder;
    const std::filesystem::path file = folder / "data" / "preferences.json";
    std::filesystem::create_directories(folder / "data");
    {
        // The inner block closes the store before its file is changed from outside.
        auto store = Preferences::open(file);
        ASSERT_TRUE(store.ok());
        const std::optional<std::string> save =
            CToolsAes::AesEncrypt(R"({"setting":{"have_run":1},"userData":{"recharge":77}})");
        ASSERT_TRUE(save);
        ASSERT_TRUE(store.value().setString(LocalSaveManager::saveKey, *save).ok());
        // This second write matters: it turns the file holding the balance into the previous
        // generation, which is the one the run has to fall back on. Only the unrelated "later"
        // entry is lost with the damaged file.
        ASSERT_TRUE(store.value().setString("later", "change").ok());
    }
    // One byte too many at the end is enough to count as damage, even though everything before it
    // is unchanged.
    writeBytes(file, readBytes(file) + "x");
    // The hall is up about three seconds after launch.
    writeBytes(folder / "script.txt", "4 tree " + (folder / "hall.json").string() + "\n4 quit\n");
    std::string errors;

    ASSERT_EQ(runVelnor(folder, {"--headless", "--input", (folder / "script.txt").string()}, errors), 0)
        << errors;

    const Json hall = readTree(folder / "hall.json");
    const Json* balance = activeNode(hall, "UIHall/TopBar/btn_money/money_text");
    ASSERT_TRUE(balance);
    EXPECT_EQ((*balance)["text"], "77");
    // Collects each active text that starts like the notice, so that a notice shown twice is
    // caught as well as one that never appears.
    std::vector<std::string> told;
    for (const auto& node : hall["nodes"])
        if (node["active"] == true && node.contains("text") &&
            node["text"].get<std::string>().starts_with("Your saved progress could not be read;"))
            told.push_back(node["text"]);
    ASSERT_EQ(told.size(), 1u) << hall.dump();
    EXPECT_NE(told[0].find("restored from the copy kept before your last change"), std::string::npos);
    // The damaged file is set aside under a name that begins with its old path, and the notice
    // must tell the player where it is.
    EXPECT_NE(told[0].find(file.string() + ".damaged-"), std::string::npos) << told[0];
    // The balance must be in the store again as well, not only on the screen.
    EXPECT_EQ(savedDocument(folder)["userData"]["recharge"], 77);
}

// Receipts, purchase tokens, signatures and the save never reach a log line,
// even with --verbose: lines name a record by a fingerprint, the save by its size.
TEST(ScriptedRun, AVerbosePurchaseLogsNoSaveReceiptTokenOrSignature) {
    TempFolder folder;
    std::string errors;
    ASSERT_EQ(runVelnor(folder,
                        {"--headless", "--verbose", "--store", "buy", "--input",
                         std::string(VELNOR_EXAMPLES "/shop-buy.txt")},
                        errors),
              0)
        << errors;
    const std::string log = readBytes(folder / "data" / "velnor.log");
    // Shows that a purchase really took place. Without it the searches below would pass on a run
    // that bought nothing and so had nothing to reveal.
    EXPECT_NE(log.find("可以开分,增加票70"), std::string::npos) << "the purchase was credited";
    // Standard error and the log file are separate outputs, so each is searched.
    for (const std::string& text : {errors, log}) {
        EXPECT_EQ(text.find("purchaseToken"), std::string::npos);
        EXPECT_EQ(text.find("\"orderId\":\"SBX."), std::string::npos) << "a receipt";
        EXPECT_EQ(text.find("sandbox_"), std::string::npos) << "a purchase record";
        EXPECT_EQ(text.find("\"userData\""), std::string::npos) << "the save";
    }
}

// Pairs an example script with the --store mode it is written for.
struct ShopWalk {
    const char* script;
    const char* store;
};

// Both store modes must lead to the same result, so one set of checks serves for the two walks.
TEST(ScriptedRun, ExampleShopWalksBuyAPackFromTheHallsBalance) {
    for (const ShopWalk walk : {ShopWalk{"shop-buy.txt", "buy"}, ShopWalk{"shop-sheet.txt", "sheet"}}) {
        SCOPED_TRACE(walk.script);
        TempFolder folder;
        std::string errors;
        ASSERT_EQ(runVelnor(folder,
                            {"--headless", "--store", walk.store, "--input",
                             std::string(VELNOR_EXAMPLES "/") + walk.script},
                            errors),
                  0)
            << errors;
        for (const char* shot : {"success.png", "flying.png", "after.png"})
            EXPECT_TRUE(picture(folder / shot)) << shot;
        // Each comparison adds 1 when true. Nodes are counted whether active or not, and there
        // must be ten of them while the reward is in flight.
        size_t flying = 0;
        const Json midway = readTree(folder / "flying.json");
        for (const auto& node : midway["nodes"])
            flying += node["name"] == "flyTemp";
        EXPECT_EQ(flying, 10u);
        const Json after = readTree(folder / "after.json");
        const Json* balance = activeNode(after, "UIHall/TopBar/btn_money/money_text");
        ASSERT_TRUE(balance);
        EXPECT_EQ((*balance)["text"], "70");
        const Json save = savedDocument(folder);
        // The data folder was new, so the whole balance comes from this purchase. The screen and
        // the save must agree on 70, and the order must be recorded exactly once.
        EXPECT_EQ(save["userData"]["recharge"], 70) << save.dump();
        EXPECT_EQ(save["userData"]["creditedOrders"].size(), 1u);
        // Unlike readTree this parse throws on bad JSON, which fails the test by itself.
        const Json host = Json::parse(readBytes(folder / "data" / "host-state.json"));
        EXPECT_FALSE(host.contains("orders")) << "the order was consumed: " << host.dump();
    }
}

} // namespace
