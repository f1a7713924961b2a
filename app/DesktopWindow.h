#pragma once

#include "engine/device/DeviceResult.h"

#include <memory>
#include <string>

class Engine;
class Renderer;
class SdlRenderer;
union SDL_Event;

// The desktop window the app runs in: SDL events in, the rendered frame out.
// Mouse buttons, motion and the wheel go to the EventSystem in window pixels;
// focus loss and minimising pause the application, and getting them back
// resumes it; a resize resizes the picture, and with it the canvas.
class DesktopWindow {
public:
    // Fails when no display is available.
    static DeviceResult<std::unique_ptr<DesktopWindow>> open(int width, int height);

    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    Renderer& renderer();

    // Handles pending events; false once the user closed the window.
    bool pump(Engine& engine);
    // Blocks until an event is pending or the seconds (maybe infinite) have passed.
    static void wait(double seconds);
    // Makes a waiting wait() return; safe from any thread.
    static void wake();

private:
    explicit DesktopWindow(std::unique_ptr<SdlRenderer> renderer);
    void handleWindowEvent(const SDL_Event& event, Engine& engine);
    void setPaused(Engine& engine, bool paused);

    std::unique_ptr<SdlRenderer> m_renderer;
    bool m_minimized = false;
    bool m_focused = true;
};
