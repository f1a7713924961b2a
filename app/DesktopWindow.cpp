#include "app/DesktopWindow.h"

#include "engine/core/Engine.h"

std::optional<DesktopWindow> DesktopWindow::open(int width, int height, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return std::nullopt;
    }
    SDL_Window* window = SDL_CreateWindow("Velnor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return std::nullopt;
    }
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return std::nullopt;
    }
    return DesktopWindow(window, renderer);
}

DesktopWindow::DesktopWindow(SDL_Window* window, SDL_Renderer* renderer)
    : m_window(window)
    , m_renderer(renderer) {}

DesktopWindow::DesktopWindow(DesktopWindow&& other) noexcept
    : m_window(other.m_window)
    , m_renderer(other.m_renderer)
    , m_minimized(other.m_minimized)
    , m_focused(other.m_focused) {
    other.m_window = nullptr;
    other.m_renderer = nullptr;
}

DesktopWindow::~DesktopWindow() {
    if (!m_window)
        return;
    SDL_DestroyRenderer(m_renderer);
    SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool DesktopWindow::pump(Engine& engine) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT)
            return false;
        if (event.type != SDL_WINDOWEVENT)
            continue;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            m_minimized = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            m_minimized = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            m_focused = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            m_focused = true;
            break;
        default:
            continue;
        }
        setPaused(engine, m_minimized || !m_focused);
    }
    return true;
}

void DesktopWindow::setPaused(Engine& engine, bool paused) {
    if (engine.applicationPaused() != paused)
        engine.setApplicationPaused(paused);
}

void DesktopWindow::present() {
    SDL_SetRenderDrawColor(m_renderer, 0x15, 0x15, 0x1D, 0xFF);
    SDL_RenderClear(m_renderer);
    SDL_RenderPresent(m_renderer);
}
