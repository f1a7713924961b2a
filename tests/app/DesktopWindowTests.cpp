#include "app/WindowPlacement.h"
#include "tests/engine/device/TempFolder.h"

#include <chrono>
#include <csignal>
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

// Waits up to `limit` for a condition that another process brings about.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 20s) {
    for (auto waited = 0ms; waited < limit; waited += 20ms) {
        if (condition())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

// An X server of its own for the test, on the first free display number, and optionally a
// window manager on it.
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
                          "-nolisten", "tcp"},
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

    // Empty when the server did not start.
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
    posix_spawn_file_actions_addopen(&actions, 2, (folder / "stderr.txt").c_str(), O_WRONLY | O_CREAT, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, folder.path().c_str());
    const pid_t pid = spawn(arguments, {"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11"}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

std::optional<WindowPlacement> runOnce(const VirtualDisplay& display, const TempFolder& folder,
                                       std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"--seconds", "1"});
    const int status = exitStatus(startVelnor(display, folder, arguments));
    EXPECT_EQ(status, 0) << readBytes(folder / "stderr.txt");
    return WindowPlacement::load(folder / "data");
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
        ASSERT_FALSE(display.name().empty()) << "Xvfb did not start (scripts/setup.sh installs it)";
        TempFolder folder;
        const auto placement = runOnce(display, folder, {"--window", "200x300"});
        ASSERT_TRUE(placement);
        EXPECT_EQ(placement->width, 360);
        EXPECT_EQ(placement->height, 640);
    }
    VirtualDisplay display(VirtualDisplay::Frames::WindowManager);
    ASSERT_FALSE(display.name().empty());
    TempFolder folder;
    writeBytes(folder / "script.txt", "0.3 tree ready.json\n");
    const pid_t pid = startVelnor(display, folder, {"--window", "400x700", "--input", "script.txt"});
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(folder / "ready.json"); }));
    const pid_t resize = spawn({"xdotool", "search", "--sync", "--pid", std::to_string(pid), "--classname",
                                "velnor", "windowsize", "200", "300"},
                               {"DISPLAY=" + display.name()});
    ASSERT_GT(resize, 0) << "xdotool is missing (scripts/setup.sh installs it)";
    EXPECT_EQ(exitStatus(resize), 0);
    // The window manager has answered by the time a new placement could be read back.
    std::this_thread::sleep_for(500ms);
    ::kill(pid, SIGTERM);
    EXPECT_EQ(exitStatus(pid), 0) << readBytes(folder / "stderr.txt");
    const auto placement = WindowPlacement::load(folder / "data");
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->width, 360);
    EXPECT_EQ(placement->height, 640);
}

// The place a window closed at is where it opens, not shifted by its frame at every run.
TEST(DesktopWindow, OpensExactlyWhereItClosedRunAfterRun) {
    for (const auto frames : kBothDisplays) {
        SCOPED_TRACE(nameOf(frames));
        VirtualDisplay display(frames);
        ASSERT_FALSE(display.name().empty()) << "Xvfb did not start (scripts/setup.sh installs it)";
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

// Closing the terminal (SIGHUP) ends the run as SIGTERM and Ctrl+C do: cleanly, with the
// window's place kept.
TEST(DesktopWindow, StopSignalsEndTheRunAndKeepThePlace) {
    VirtualDisplay display(VirtualDisplay::Frames::None);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start (scripts/setup.sh installs it)";
    for (const int signal : {SIGHUP, SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        TempFolder folder;
        writeBytes(folder / "script.txt", "0.3 tree ready.json\n");
        const pid_t pid = startVelnor(display, folder, {"--window", "400x700", "--input", "script.txt"});
        ASSERT_TRUE(eventually([&] { return std::filesystem::exists(folder / "ready.json"); }))
            << readBytes(folder / "stderr.txt");
        ::kill(pid, signal);
        EXPECT_EQ(exitStatus(pid), 0) << readBytes(folder / "stderr.txt");
        const auto placement = WindowPlacement::load(folder / "data");
        ASSERT_TRUE(placement);
        EXPECT_EQ(placement->width, 400);
        EXPECT_EQ(placement->height, 700);
    }
}

} // namespace
