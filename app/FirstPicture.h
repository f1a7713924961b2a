#pragma once

#include <string_view>

class Engine;

// Whether the window (or the page's canvas) may show: from the loading
// screen's first frame on, never a blank one before it; another scene at once.
// A start-up that never gets that far (the host withholds the device) still
// shows after a while.
bool firstPictureReady(const Engine& engine, std::string_view scene);
