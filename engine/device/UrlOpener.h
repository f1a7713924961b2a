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

    // Refuses, with an error line, a URL that is empty, starts with '-' (the
    // opener would read it as an option) or holds a NUL byte.
    static DeviceStatus open(std::string_view url);

    // While a recorder is set, URLs go to it and no process starts. An empty
    // function brings the real opener back.
    static void setRecorder(std::function<void(const std::string&)> recorder);
    // The program that receives the URL, looked up on PATH unless it holds a '/'.
    static void setCommand(std::string command);
};
