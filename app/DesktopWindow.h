#pragma once

#include "engine/device/DeviceResult.h"

#include <filesystem>
#include <memory>
#include <string>

class Engine;
class Renderer;
class SdlRenderer;
union SDL_Event;

// The desktop window the app runs in: SDL events in, the rendered frame out.
// Mouse buttons, motion and the wheel (and touches, as SDL makes mouse events
// of them) go to the EventSystem in picture pixels,
// and the keys the app knows to KeyInput; focus loss and minimising pause the
// application, and getting them back resumes it; a resize resizes the picture,
// and with it the canvas. It opens in the theme's background colour, with the
// app's icon, and where and as large as it was when it last closed (kept in
// the data folder), unless a size is asked for.
class DesktopWindow {
public:
    static constexpr const char* title = "Velnor";
    // The smallest window the screens are laid out for.
    static constexpr int minWidth = 360;
    static constexpr int minHeight = 640;

    struct Settings {
        int width = 540;
        int height = 960;
        // Whether the size was asked for; otherwise the last placement is used.
        bool sizeGiven = false;
        std::filesystem::path dataDir;
    };

    // Fails when no display is available.
    static DeviceResult<std::unique_ptr<DesktopWindow>> open(const Settings& settings);

    // Keeps the window's placement for the next run.
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    Renderer& renderer();
    // The window opens hidden; it shows with its first picture worth showing.
    void showWhenReady(Engine& engine, bool ready);

    // Handles pending events; false once the user closed the window.
    bool pump(Engine& engine);
    // Blocks until an event is pending or the seconds (maybe infinite) have passed.
    static void wait(double seconds);
    // Makes a waiting wait() return; safe from any thread.
    static void wake();

private:
    DesktopWindow(std::unique_ptr<SdlRenderer> renderer, std::filesystem::path dataDir);
    static DeviceResult<std::unique_ptr<DesktopWindow>> openWithVideo(const Settings& settings);
    void handleWindowEvent(const SDL_Event& event, Engine& engine);
    void setPaused(Engine& engine, bool paused);
    float pixelsPerPoint() const;
    void savePlacement() const;

    std::unique_ptr<SdlRenderer> m_renderer;
    std::filesystem::path m_dataDir;
    bool m_minimized = false;
    bool m_focused = true;
};
