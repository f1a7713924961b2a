#pragma once

#include <SDL.h>
#include <optional>
#include <string>

class Engine;

// The desktop window the app runs in: SDL events in, the rendered frame out.
// Focus loss and minimising pause the application; getting them back resumes it.
class DesktopWindow {
public:
    // Fails with a message when no display is available.
    static std::optional<DesktopWindow> open(int width, int height, std::string& error);

    DesktopWindow(DesktopWindow&& other) noexcept;
    DesktopWindow& operator=(DesktopWindow&&) = delete;
    ~DesktopWindow();

    // Handles pending events; false once the user closed the window.
    bool pump(Engine& engine);
    void present();

private:
    DesktopWindow(SDL_Window* window, SDL_Renderer* renderer);
    void setPaused(Engine& engine, bool paused);

    SDL_Window* m_window;
    SDL_Renderer* m_renderer;
    bool m_minimized = false;
    bool m_focused = true;
};
