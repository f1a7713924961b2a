#include "app/WindowPlacement.h"
#include "engine/device/Preferences.h"
#include "tests/engine/device/TempFolder.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

// The real window on a virtual X display (Xvfb), bare or with a window manager that frames
// windows as a desktop does. These runs are paced by the wall clock, as every windowed run is.
namespace {

using namespace std::chrono_literals;

pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
            const posix_spawn_file_actions_t* actions = nullptr) {
    std::vector<std::string> strings = extraEnvironment;
    for (char** entry = environ; *entry; ++entry)
        if (std::string_view(*entry).substr(0, 8) != "DISPLAY=" &&
            std::string_view(*entry).substr(0, 16) != "SDL_VIDEODRIVER=")
            strings.emplace_back(*entry);
    std::vector<char*> environment;
    for (auto& entry : strings)
        environment.push_back(entry.data());
    environment.push_back(nullptr);
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (auto& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environment.data()) != 0)
        return -1;
    return pid;
}

int exitStatus(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Waits for a condition that another process brings about. The limit is only a last guard
// for a process that never gets there: on a loaded machine a start can take many seconds.
bool eventually(const std::function<bool()>& condition) {
    constexpr auto kLimit = 120s;
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Whether the process is still running; it stays to be waited for.
bool running(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// Whether xdotool, run with the arguments on the display, succeeds; its output is dropped.
bool xdotool(const std::string& display, const std::vector<std::string>& arguments) {
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> command = {"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const pid_t pid = spawn(command, {"DISPLAY=" + display}, &quiet);
    posix_spawn_file_actions_destroy(&quiet);
    return pid > 0 && exitStatus(pid) == 0;
}

// An X server of its own for the test, on the first free display number, and optionally a
// window manager on it, managing windows by the time the display is handed out.
class VirtualDisplay {
public:
    enum class Frames { None, WindowManager };

    explicit VirtualDisplay(Frames frames) {
        int pipe[2];
        if (::pipe(pipe) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, pipe[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        m_server = spawn({"Xvfb", "-displayfd", std::to_string(pipe[1]), "-screen", "0", "1600x1200x24",
                          "-nolisten", "tcp", "-noreset"},
                         {}, &actions);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        std::string number;
        char c = 0;
        while (::read(pipe[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(pipe[0]);
        if (number.empty())
            return;
        m_display = ":" + number;
        if (frames == Frames::WindowManager) {
            posix_spawn_file_actions_t quiet;
            posix_spawn_file_actions_init(&quiet);
            posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
            m_manager = spawn({"openbox", "--sm-disable"}, {"DISPLAY=" + m_display}, &quiet);
            posix_spawn_file_actions_destroy(&quiet);
            // A window mapped before the manager runs is adopted later, framed and moved as it
            // then sees fit. It names the current desktop once it redirects new windows to itself.
            if (m_manager < 0 ||
                !eventually([&] { return !running(m_manager) || xdotool(m_display, {"get_desktop"}); }) ||
                !running(m_manager))
                m_display.clear();
        }
    }
    ~VirtualDisplay() {
        for (pid_t pid : {m_manager, m_server}) {
            if (pid > 0) {
                ::kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
    }

    // Empty when the server or its window manager did not start.
    const std::string& name() const { return m_display; }

private:
    pid_t m_server = -1;
    pid_t m_manager = -1;
    std::string m_display;
};

// Starts velnor in a window on the display, with the folder's data folder.
pid_t startVelnor(const VirtualDisplay& display, const TempFolder& folder,
                  std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {VELNOR_BINARY, "--data-dir", (folder / "data").string()});
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, (folder / "stderr.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, folder.path().c_str());
    // In the sanitized build, what the system's display libraries keep is not ours to report; full
    // stacks name them even once a driver is unloaded.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::vector<std::string> environment = {
        "DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11",
        std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":fast_unwind_on_malloc=0",
        std::string("LSAN_OPTIONS=suppressions=") + VELNOR_TEST_FIXTURES +
            "/window-leaks.supp:print_suppressions=0"};
    const pid_t pid = spawn(arguments, environment, &actions);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Starts a window that runs until stopped, once the display shows it (only a shown window
// keeps its place); -1 when it did not come up.
pid_t startRunning(const VirtualDisplay& display, const TempFolder& folder,
                   const std::vector<std::string>& arguments) {
    const pid_t pid = startVelnor(display, folder, arguments);
    if (pid < 0)
        return -1;
    const std::vector<std::string> shown = {"search",      "--onlyvisible", "--pid", std::to_string(pid),
                                            "--classname", "velnor"};
    if (!eventually([&] { return !running(pid) || xdotool(display.name(), shown); }) || !running(pid)) {
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

// Stops the run with the signal; the placement it kept.
std::optional<WindowPlacement> stopWith(pid_t pid, int signal, const TempFolder& folder) {
    ::kill(pid, signal);
    // A run that does not end is ended, so that its status fails the test instead of hanging it.
    if (!eventually([&] { return !running(pid); }))
        ::kill(pid, SIGKILL);
    EXPECT_EQ(exitStatus(pid), 0) << readBytes(folder / "stderr.txt");
    return WindowPlacement::load(folder / "data");
}

// One run that opens its window and is closed; the placement it kept.
std::optional<WindowPlacement> runOnce(const VirtualDisplay& display, const TempFolder& folder,
                                       const std::vector<std::string>& arguments) {
    const pid_t pid = startRunning(display, folder, arguments);
    EXPECT_GT(pid, 0) << readBytes(folder / "stderr.txt");
    return pid > 0 ? stopWith(pid, SIGTERM, folder) : std::nullopt;
}

// The size of the program's window as the X server has it, "WIDTHxHEIGHT"; empty when unknown.
std::string windowSize(const VirtualDisplay& display, pid_t program, const TempFolder& folder) {
    const std::filesystem::path answer = folder / "geometry.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, answer.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const pid_t query = spawn({"xdotool", "search", "--pid", std::to_string(program), "--classname", "velnor",
                               "getwindowgeometry", "--shell"},
                              {"DISPLAY=" + display.name()}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (query < 0 || exitStatus(query) != 0)
        return "";
    const std::string text = readBytes(answer);
    const auto field = [&](const std::string& name) {
        const size_t at = text.find(name + "=");
        return at == std::string::npos
                   ? std::string()
                   : text.substr(at + name.size() + 1, text.find('\n', at) - at - name.size() - 1);
    };
    return field("WIDTH") + "x" + field("HEIGHT");
}

const VirtualDisplay::Frames kBothDisplays[] = {VirtualDisplay::Frames::None,
                                                VirtualDisplay::Frames::WindowManager};

const char* nameOf(VirtualDisplay::Frames frames) {
    return frames == VirtualDisplay::Frames::None ? "bare display" : "framing window manager";
}

// Asked for, or made smaller by the user through the window manager, the window keeps the
// smallest size the screens are laid out for.
TEST(DesktopWindow, IsNeverSmallerThanTheScreensAreLaidOutFor) {
    for (const auto frames : kBothDisplays) {
        SCOPED_TRACE(nameOf(frames));
        VirtualDisplay display(frames);
        ASSERT_FALSE(display.name().empty())
            << "Xvfb or openbox did not start (scripts/setup.sh installs them)";
        TempFolder folder;
        const auto placement = runOnce(display, folder, {"--window", "200x300"});
        ASSERT_TRUE(placement);
        EXPECT_EQ(placement->width, 360);
        EXPECT_EQ(placement->height, 640);
    }
    VirtualDisplay display(VirtualDisplay::Frames::WindowManager);
    ASSERT_FALSE(display.name().empty());
    TempFolder folder;
    const pid_t pid = startRunning(display, folder, {"--window", "400x700"});
    ASSERT_GT(pid, 0) << readBytes(folder / "stderr.txt");
    const pid_t resize = spawn({"xdotool", "search", "--sync", "--pid", std::to_string(pid), "--classname",
                                "velnor", "windowsize", "200", "300"},
                               {"DISPLAY=" + display.name()});
    ASSERT_GT(resize, 0) << "xdotool is missing (scripts/setup.sh installs it)";
    EXPECT_EQ(exitStatus(resize), 0);
    // The window manager answers the request with a size of its choosing.
    std::string answered;
    EXPECT_TRUE(eventually([&] {
        answered = windowSize(display, pid, folder);
        return !answered.empty() && answered != "400x700";
    }));
    EXPECT_EQ(answered, "360x640");
    const auto placement = stopWith(pid, SIGTERM, folder);
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->width, 360);
    EXPECT_EQ(placement->height, 640);
}

// The place a window closed at is where it opens, not shifted by its frame at every run.
TEST(DesktopWindow, OpensExactlyWhereItClosedRunAfterRun) {
    for (const auto frames : kBothDisplays) {
        SCOPED_TRACE(nameOf(frames));
        VirtualDisplay display(frames);
        ASSERT_FALSE(display.name().empty())
            << "Xvfb or openbox did not start (scripts/setup.sh installs them)";
        TempFolder folder;
        std::filesystem::create_directory(folder / "data");
        const WindowPlacement kept{300, 200, 400, 700};
        kept.save(folder / "data");
        for (int run = 1; run <= 3; ++run) {
            SCOPED_TRACE("run " + std::to_string(run));
            EXPECT_EQ(runOnce(display, folder, {}), kept);
        }
    }
}

// A kept placement the attached display cannot hold, or one that is no
// placement at all, is not taken as it stands; each says so in one error line.
TEST(DesktopWindow, KeptPlacementsStayWithinTheAttachedDisplay) {
    struct Case {
        const char* name;
        const char* placement;
        std::function<bool(const WindowPlacement&)> holds;
        const char* error;
    };
    const Case cases[] = {
        {"larger than the 1600 x 1200 display", R"({"x":0,"y":0,"width":16384,"height":16384})",
         [](const WindowPlacement& p) { return p.width <= 1600 && p.height <= 1200; },
         "the kept size 16384 x 16384 is larger than the display's 1600 x 1200"},
        {"a width of 2^32 + 600", R"({"x":100,"y":100,"width":4294967896,"height":700})",
         [](const WindowPlacement& p) { return p.width == 540 && p.height == 960; },
         "\"width\" 4294967896 outside 1 to 16384"},
        {"a place of INT_MAX", R"({"x":2147483647,"y":100,"width":400,"height":700})",
         [](const WindowPlacement& p) { return p.x < 1600 && p.width == 540; }, "\"x\" 2147483647 outside"},
        {"a place beside the display", R"({"x":100000,"y":100,"width":400,"height":700})",
         [](const WindowPlacement& p) { return p.x < 1600 && p.width == 540; },
         "the kept place 100000, 100 lies on no attached display"},
    };
    VirtualDisplay display(VirtualDisplay::Frames::None);
    ASSERT_FALSE(display.name().empty()) << "Xvfb or openbox did not start (scripts/setup.sh installs them)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        std::filesystem::create_directory(folder / "data");
        {
            auto store = Preferences::open(folder / "data" / WindowPlacement::fileName);
            ASSERT_TRUE(store.ok());
            ASSERT_TRUE(store.value().setString("placement", c.placement).ok());
        }
        const auto placement = runOnce(display, folder, {});
        ASSERT_TRUE(placement);
        EXPECT_TRUE(c.holds(*placement))
            << placement->x << ", " << placement->y << " " << placement->width << " x " << placement->height;
        const std::string errors = readBytes(folder / "stderr.txt");
        EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
        size_t windowLines = 0;
        for (size_t at = errors.find("] Window: "); at != std::string::npos;
             at = errors.find("] Window: ", at + 1))
            ++windowLines;
        EXPECT_EQ(windowLines, 1u) << errors;
    }
}

// A size asked for on the command line is bounded as a kept one is.
TEST(DesktopWindow, AnAskedSizeStaysWithinTheDisplay) {
    VirtualDisplay display(VirtualDisplay::Frames::None);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start (scripts/setup.sh installs it)";
    TempFolder folder;
    const auto placement = runOnce(display, folder, {"--window", "4000x3000"});
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->width, 1600);
    EXPECT_EQ(placement->height, 1200);
    const std::string errors = readBytes(folder / "stderr.txt");
    EXPECT_NE(errors.find("] Window: the asked size 4000 x 3000 is larger than the display's 1600 x 1200; "
                          "opening within it"),
              std::string::npos)
        << errors;
}

// Closing the terminal (SIGHUP) ends the run as SIGTERM and Ctrl+C do: cleanly, with the
// window's place kept.
TEST(DesktopWindow, StopSignalsEndTheRunAndKeepThePlace) {
    VirtualDisplay display(VirtualDisplay::Frames::None);
    ASSERT_FALSE(display.name().empty()) << "Xvfb or openbox did not start (scripts/setup.sh installs them)";
    for (const int signal : {SIGHUP, SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        TempFolder folder;
        const pid_t pid = startRunning(display, folder, {"--window", "400x700"});
        ASSERT_GT(pid, 0) << readBytes(folder / "stderr.txt");
        const auto placement = stopWith(pid, signal, folder);
        ASSERT_TRUE(placement);
        EXPECT_EQ(placement->width, 400);
        EXPECT_EQ(placement->height, 700);
    }
}

} // namespace
