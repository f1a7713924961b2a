#include "app/DesktopWindow.h"

#include "app/Backdrop.h"
#include "app/WindowPlacement.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/SdlRenderer.h"
#include "engine/res/Resources.h"
#include "engine/res/Sprite.h"
#include "engine/res/Texture.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/KeyInput.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fmt/format.h>
#include <string_view>

namespace {

constexpr const char* kIconSprite = "Atlas/atlas1:app_icon";

std::optional<Key> keyOf(SDL_Keycode code) {
    switch (code) {
    case SDLK_ESCAPE:
        return Key::Escape;
    case SDLK_AC_BACK:
        return Key::Back;
    case SDLK_PAGEDOWN:
        return Key::PageDown;
    case SDLK_PAGEUP:
        return Key::PageUp;
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_HOME:
        return Key::Home;
    case SDLK_END:
        return Key::End;
    case SDLK_l:
    case SDLK_AUDIOPLAY:
        return Key::Listen;
    case SDLK_a:
        return Key::AutoScroll;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
    case SDLK_RIGHTBRACKET:
        return Key::Faster;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
    case SDLK_LEFTBRACKET:
        return Key::Slower;
    default:
        return std::nullopt;
    }
}

// Whether the placement's title bar lies wholly on the display, in arithmetic
// that no place can make wrap.
bool titleBarOn(const WindowPlacement& placement, const SDL_Rect& display) {
    const int64_t left = placement.x;
    const int64_t top = placement.y;
    const int64_t right = left + std::min(placement.width, 200);
    const int64_t bottom = top + 40;
    return left >= display.x && top >= display.y && right <= int64_t{display.x} + display.w &&
           bottom <= int64_t{display.y} + display.h;
}

// Makes the size no larger than the area, with one error line when it was.
void boundToArea(std::string_view which, int& width, int& height, const SDL_Rect& area) {
    if (width <= area.w && height <= area.h)
        return;
    Debug::LogError(fmt::format("Window: the {} size {} x {} is larger than the display's {} x {}; "
                                "opening within it",
                                which, width, height, area.w, area.h));
    width = std::min(width, area.w);
    height = std::min(height, area.h);
}

// The remembered placement when its title bar lies on a display now attached
// (a display that was unplugged would leave the window out of reach), no
// larger than that display's usable area. Needs video started.
std::optional<WindowPlacement> reachable(std::optional<WindowPlacement> placement) {
    if (!placement)
        return std::nullopt;
    std::optional<SDL_Rect> area;
    for (int i = 0; i < SDL_GetNumVideoDisplays() && !area; ++i) {
        SDL_Rect bounds;
        SDL_Rect usable;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && titleBarOn(*placement, bounds))
            area = SDL_GetDisplayUsableBounds(i, &usable) == 0 ? usable : bounds;
    }
    if (!area) {
        Debug::LogError(
            fmt::format("Window: the kept place {}, {} lies on no attached display; opening at the "
                        "default place and size",
                        placement->x, placement->y));
        return std::nullopt;
    }
    boundToArea("kept", placement->width, placement->height, *area);
    return placement;
}

// A size asked for on the command line, no larger than the usable area of the
// display a window without a place opens on (the first). Needs video started.
void boundToFirstDisplay(int& width, int& height) {
    SDL_Rect area;
    if (SDL_GetDisplayUsableBounds(0, &area) == 0 || SDL_GetDisplayBounds(0, &area) == 0)
        boundToArea("asked", width, height, area);
}

void setIcon(SDL_Window* window) {
    const auto sprite = Resources::findSprite(kIconSprite);
    // A missing icon is logged and the window opens without one.
    if (!sprite || !sprite->texture()) {
        Debug::LogError(std::string("Window: no icon, the sprite ") + kIconSprite + " is missing");
        return;
    }
    const PixelRect& rect = sprite->rect();
    // This format means the bytes R, G, B, A in memory order on any machine, so the texture's
    // four-byte pixels are copied without conversion.
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormat(0, rect.width, rect.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!icon)
        return;
    const Texture& texture = *sprite->texture();
    // Copied row by row, because the sprite is a part of a larger texture and the surface's rows
    // may be padded. In a texture 1024 wide, a sprite at (10, 20) starts at byte (20 * 1024 + 10)
    // * 4 = 81960.
    for (int row = 0; row < rect.height; ++row)
        std::memcpy(static_cast<uint8_t*>(icon->pixels) + ptrdiff_t(row) * icon->pitch,
                    texture.pixels().data() +
                        (size_t(rect.y + row) * size_t(texture.width()) + size_t(rect.x)) * 4,
                    size_t(rect.width) * 4);
    SDL_SetWindowIcon(window, icon);
    // SDL keeps its own copy of the icon, so the surface can go at once.
    SDL_FreeSurface(icon);
}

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

DeviceResult<std::unique_ptr<DesktopWindow>> DesktopWindow::open(const Settings& settings) {
    // Video stays started from looking at the displays to opening the window on them: quitting
    // it between would close the display connection and unload the display libraries, only to
    // load them and connect again, and that second connection can fail where the first did not.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return DeviceError{std::string("cannot open a window: ") + SDL_GetError()};
    auto window = openWithVideo(settings);
    // The window's renderer holds video started for as long as it lives.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return window;
}

DeviceResult<std::unique_ptr<DesktopWindow>> DesktopWindow::openWithVideo(const Settings& settings) {
    SdlRenderer::WindowSpec spec;
    spec.title = title;
    spec.width = settings.width;
    spec.height = settings.height;
    spec.minWidth = minWidth;
    spec.minHeight = minHeight;
    spec.background = backdropColor;
    if (settings.sizeGiven) {
        boundToFirstDisplay(spec.width, spec.height);
    } else {
        if (const auto kept = reachable(WindowPlacement::load(settings.dataDir))) {
            spec.x = kept->x;
            spec.y = kept->y;
            spec.width = std::max(kept->width, minWidth);
            spec.height = std::max(kept->height, minHeight);
        }
    }
    auto renderer = SdlRenderer::openWindow(spec);
    if (!renderer.ok())
        return renderer.error();
    setIcon(renderer.value()->window());
    return std::unique_ptr<DesktopWindow>(new DesktopWindow(std::move(renderer.value()), settings.dataDir));
}

DesktopWindow::DesktopWindow(std::unique_ptr<SdlRenderer> renderer, std::filesystem::path dataDir)
    : m_renderer(std::move(renderer))
    , m_dataDir(std::move(dataDir)) {}

DesktopWindow::~DesktopWindow() {
    // m_renderer is destroyed only after this body, so its window can still be queried.
    savePlacement();
}

void DesktopWindow::savePlacement() const {
    SDL_Window* window = m_renderer->window();
    // A window that never showed (a run ended before its first picture) has
    // no place of its own yet: the one kept before stays.
    if (!m_renderer->windowShown())
        return;
    // A maximised or minimised window's size is not the one to come back to.
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN))
        return;
    WindowPlacement placement;
    SDL_GetWindowPosition(window, &placement.x, &placement.y);
    SDL_GetWindowSize(window, &placement.width, &placement.height);
    placement.save(m_dataDir);
}

Renderer& DesktopWindow::renderer() {
    return *m_renderer;
}

void DesktopWindow::showWhenReady(Engine& engine, bool ready) {
    if (ready && !m_renderer->windowShown())
        m_renderer->showWindow(engine);
}

// Events come in window points, the picture is drawn in pixels: on a screen of
// high pixel density (a phone's browser, a scaled desktop) there are more
// pixels than points.
float DesktopWindow::pixelsPerPoint() const {
    int width = 0, height = 0;
    SDL_GetWindowSize(m_renderer->window(), &width, &height);
    return width > 0 ? float(m_renderer->width()) / float(width) : 1.0f;
}

bool DesktopWindow::pump(Engine& engine) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        const float scale = pixelsPerPoint();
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
                const float x = float(event.button.x) * scale;
                const float y = float(event.button.y) * scale;
                if (event.type == SDL_MOUSEBUTTONDOWN)
                    EventSystem::pointerDown(*id, x, y);
                else
                    EventSystem::pointerUp(*id, x, y);
            }
            break;
        case SDL_MOUSEMOTION:
            EventSystem::pointerMove(EventSystem::mousePointerId, float(event.motion.x) * scale,
                                     float(event.motion.y) * scale);
            break;
        case SDL_KEYDOWN:
            if (const auto key = keyOf(event.key.keysym.sym)) {
                const KeyPress press{*key, (event.key.keysym.mod & KMOD_SHIFT) != 0};
                // Held down, a key that closes would close one thing after another.
                if (!(event.key.repeat && press.isBack()))
                    KeyInput::press(press);
            }
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            const float steps = event.wheel.preciseY;
            EventSystem::wheel(float(x) * scale, float(y) * scale,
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
    // This also cuts an infinite wait, so the millisecond count below is at most 1000 and fits an
    // int. Zero or less returns without waiting.
    seconds = std::min(seconds, kLongestWait);
    // Whole milliseconds, rounded up, so that a timer is due when the wait ends.
    if (seconds > 0)
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(seconds * 1000)));
}

void DesktopWindow::wake() {
    SDL_Event event{};
    // The event carries no data: its arrival ends the wait, and pump then discards it in its
    // default case.
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
}

void DesktopWindow::handleWindowEvent(const SDL_Event& event, Engine& engine) {
    // Cases that break have changed a flag and go on to work out the pause again; those that
    // return have no bearing on it.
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
        // A failed resize is logged and the loop carries on.
        if (DeviceStatus status = m_renderer->resize(event.window.data1, event.window.data2); !status.ok())
            Debug::LogError("Window: " + status.error().message);
        return;
    case SDL_WINDOWEVENT_EXPOSED:
        m_renderer->invalidate();
        return;
    default:
        return;
    }
    // Both flags count, so a window restored without focus stays paused until it gains focus.
    setPaused(engine, m_minimized || !m_focused);
}

void DesktopWindow::setPaused(Engine& engine, bool paused) {
    // Different events can lead to the same state, such as minimising a window that has already
    // lost focus, so the engine is told only of changes.
    if (engine.applicationPaused() != paused)
        engine.setApplicationPaused(paused);
}
