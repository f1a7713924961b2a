#include "app/DesktopWindow.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/EventSystem.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace {

// The EventSystem's ids for the mouse buttons; other buttons are ignored.
std::optional<int> pointerIdOf(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return EventSystem::mousePointerId;
    case SDL_BUTTON_RIGHT:
        return -2;
    case SDL_BUTTON_MIDDLE:
        return -3;
    default:
        return std::nullopt;
    }
}

} // namespace

DeviceResult<std::unique_ptr<DesktopWindow>> DesktopWindow::open(int width, int height) {
    auto renderer = SdlRenderer::openWindow("Velnor", width, height);
    if (!renderer.ok())
        return renderer.error();
    return std::unique_ptr<DesktopWindow>(new DesktopWindow(std::move(renderer.value())));
}

DesktopWindow::DesktopWindow(std::unique_ptr<SdlRenderer> renderer)
    : m_renderer(std::move(renderer)) {}

DesktopWindow::~DesktopWindow() = default;

Renderer& DesktopWindow::renderer() {
    return *m_renderer;
}

bool DesktopWindow::pump(Engine& engine) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            handleWindowEvent(event, engine);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches reach us as the mouse events SDL makes of them.
            if (const auto id = pointerIdOf(event.button.button)) {
                const float x = float(event.button.x);
                const float y = float(event.button.y);
                if (event.type == SDL_MOUSEBUTTONDOWN)
                    EventSystem::pointerDown(*id, x, y);
                else
                    EventSystem::pointerUp(*id, x, y);
            }
            break;
        case SDL_MOUSEMOTION:
            EventSystem::pointerMove(EventSystem::mousePointerId, float(event.motion.x),
                                     float(event.motion.y));
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            const float steps = event.wheel.preciseY;
            EventSystem::wheel(float(x), float(y),
                               event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -steps : steps);
            break;
        }
        default:
            break;
        }
    }
    return true;
}

void DesktopWindow::wait(double seconds) {
    // A stop signal sets a flag that only the loop reads, so no wait is longer than this.
    constexpr double kLongestWait = 1.0;
    seconds = std::min(seconds, kLongestWait);
    // Whole milliseconds, rounded up, so that a timer is due when the wait ends.
    if (seconds > 0)
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(seconds * 1000)));
}

void DesktopWindow::wake() {
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
}

void DesktopWindow::handleWindowEvent(const SDL_Event& event, Engine& engine) {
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
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (DeviceStatus status = m_renderer->resize(event.window.data1, event.window.data2); !status.ok())
            Debug::LogError("Window: " + status.error().message);
        return;
    case SDL_WINDOWEVENT_EXPOSED:
        m_renderer->invalidate();
        return;
    default:
        return;
    }
    setPaused(engine, m_minimized || !m_focused);
}

void DesktopWindow::setPaused(Engine& engine, bool paused) {
    if (engine.applicationPaused() != paused)
        engine.setApplicationPaused(paused);
}
