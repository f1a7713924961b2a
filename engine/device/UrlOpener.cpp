#include "engine/device/UrlOpener.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <cerrno>
#include <csignal>
#include <fmt/format.h>
#include <mutex>
#include <system_error>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#endif
#include <vector>

namespace {

std::mutex s_mutex;
std::function<void(const std::string&)> s_recorder;
std::string s_command = UrlOpener::defaultCommand;
// Failures reported by waiter threads, run by the engine's next frame.
std::vector<UrlOpener::OnFailed> s_failed;

// Hands the failures over to the main thread, once per frame.
struct FailureDelivery {
    explicit FailureDelivery(Engine& engine) {
        engine.addSystem(FramePhase::Input, [] {
            std::vector<UrlOpener::OnFailed> due;
            {
                std::lock_guard lock(s_mutex);
                // Swapping the queue out lets a callback open another URL without deadlocking;
                // failures queued meanwhile wait for the next frame.
                due.swap(s_failed);
            }
            for (const auto& failed : due)
                failed();
        });
    }
};

std::string_view refusalReason(std::string_view url) {
    if (url.empty()) {
        return "the URL is empty";
    }
    if (url.front() == '-') {
        return "the URL starts with '-'";
    }
    if (url.find('\0') != std::string_view::npos) {
        return "the URL holds a NUL byte";
    }
    return {};
}

#ifdef __EMSCRIPTEN__
// In a browser page there is no process to start: the URL opens in a new tab,
// or in the mail program for a mailto: link. A tab the browser refuses (a
// pop-up blocker) counts as a failure.
DeviceStatus spawn(const std::string&, const std::string& url, UrlOpener::OnFailed) {
    const bool opened = EM_ASM_INT(
        {
            const tab = window.open(UTF8ToString($0), "_blank");
            if (tab)
                tab.opener = null;
            return tab ? 1 : 0;
        },
        url.c_str());
    if (!opened)
        return DeviceError{"The browser did not open the URL"};
    return {};
}
#else
// Each spawned process gets its own waiter thread that waits for exactly that
// pid. Waiting for any child (or ignoring SIGCHLD) would also reap children
// that other parts of the process spawn and wait for themselves.
void reapInBackground(pid_t pid, const std::string& command, UrlOpener::OnFailed onFailed) {
    try {
        std::thread([pid, command, onFailed = std::move(onFailed)] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                return;
            Debug::LogError(fmt::format("UrlOpener: {} could not open the URL (status {})", command,
                                        WIFEXITED(status) ? WEXITSTATUS(status) : -1));
            if (onFailed) {
                std::lock_guard lock(s_mutex);
                s_failed.push_back(onFailed);
            }
        }).detach();
    } catch (const std::system_error& error) {
        Debug::LogError(
            fmt::format("UrlOpener: cannot start a thread to reap process {}: {}", pid, error.what()));
    }
}

DeviceStatus spawn(const std::string& command, const std::string& url, UrlOpener::OnFailed onFailed) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The opener must not inherit signals that the app blocks or ignores.
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    char* const argv[] = {const_cast<char*>(command.c_str()), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, command.c_str(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        return DeviceError{fmt::format("Cannot start {} to open a URL: {}", command,
                                       std::generic_category().message(error))};
    }
    reapInBackground(pid, command, std::move(onFailed));
    return {};
}

#endif

} // namespace

DeviceStatus UrlOpener::open(std::string_view url, OnFailed onFailed) {
    if (const std::string_view reason = refusalReason(url); !reason.empty()) {
        Debug::LogError(fmt::format("UrlOpener: refusing to open a URL: {}", reason));
        return DeviceError{std::string(reason)};
    }
    // The lock covers only the copying, so a recorder may itself call setRecorder, which takes the
    // same non-recursive mutex.
    std::unique_lock lock(s_mutex);
    const auto recorder = s_recorder;
    const std::string command = s_command;
    lock.unlock();

    if (recorder) {
        recorder(std::string(url));
        return {};
    }
    if (onFailed && Engine::hasInstance())
        Engine::instance().service<FailureDelivery>();
    // The callback is copied because it is needed again below if the spawn fails. In that case no
    // waiter thread was started, so it cannot run twice.
    DeviceStatus status = spawn(command, std::string(url), onFailed);
    if (!status.ok()) {
        Debug::LogError(status.error().message);
        if (onFailed)
            onFailed();
    }
    return status;
}

void UrlOpener::setRecorder(std::function<void(const std::string&)> recorder) {
    std::lock_guard lock(s_mutex);
    s_recorder = std::move(recorder);
}

void UrlOpener::setCommand(std::string command) {
    std::lock_guard lock(s_mutex);
    s_command = std::move(command);
}
