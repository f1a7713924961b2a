#pragma once

#include "engine/device/DeviceResult.h"

#include <functional>
#include <string>
#include <string_view>

// Hands URLs to the desktop's opener. The URL is passed as one argument of a
// new process, never through a shell, and the call returns without waiting for
// that process.
class UrlOpener {
public:
    static constexpr const char* defaultCommand = "xdg-open";
    // Called on the main thread when the URL could not be opened: the opener
    // is missing, or it ended with a failure (no browser, no mail program).
    using OnFailed = std::function<void()>;

    // Refuses, with an error line, a URL that is empty, starts with '-' (the
    // opener would read it as an option) or holds a NUL byte. `onFailed` runs
    // at once when the opener cannot start, or at the first frame after it
    // ended with a failure; a refusal only returns the error.
    static DeviceStatus open(std::string_view url, OnFailed onFailed = {});

    // While a recorder is set, URLs go to it and no process starts. An empty
    // function brings the real opener back.
    static void setRecorder(std::function<void(const std::string&)> recorder);
    // The program that receives the URL, looked up on PATH unless it holds a '/'.
    static void setCommand(std::string command);
};
