// The app in a browser page (the web build): the same start-up and host as the
// desktop, in the page's canvas, with the save in the browser's storage and
// the network time from the page's own server. The browser calls one frame at
// a time, so the program's objects live on after main returns.
#include "app/AppStartup.h"
#include "app/DesktopWindow.h"
#include "app/FirstPicture.h"
#include "app/UiTreeDump.h"
#include "economy/ReadingStatsFile.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/device/Clock.h"
#include "engine/device/Preferences.h"
#include "engine/render/SdlRenderer.h"
#include "engine/res/Resources.h"
#include "platform/web/WebStorage.h"
#include "platform/web/WebTime.h"

#include <SDL.h>
#include <algorithm>
#include <cstdio>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace {

// Where the page's files put the assets (velnor.data).
constexpr const char* kAssets = "/assets";
constexpr const char* kBuiltAssets = "/built-assets";
// A tab in the background gets no frames; its first frame back must not arrive as one huge step.
constexpr double kLongestTick = 0.25;
constexpr double kFrameSeconds = 1.0 / 60;
// What the engine cannot see coming (an answer from the page's server handed
// straight to its callback) shows within this.
constexpr double kLongestIdle = 0.5;

struct WebApp {
    Engine engine;
    std::unique_ptr<Preferences> preferences;
    std::optional<ReadingStatsFile> readingStats;
    std::unique_ptr<AppStartup> startup;
    std::unique_ptr<DesktopWindow> window;
    double lastFrame = 0;
    // Whether the engine had nothing to do until idleUntil after its last tick.
    bool idle = false;
    double idleUntil = 0;
    bool shown = false;
};

WebApp* s_app = nullptr;

void frame(void* data) {
    auto& app = *static_cast<WebApp*>(data);
    const double now = emscripten_get_now() / 1000.0;
    // While the engine has nothing to do before its next timer and no event
    // waits, the browser's frames pass without a tick or a picture, as the
    // desktop loop sleeps; the tick after counts all the time passed.
    const bool eventWaiting = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
    if (app.idle && !eventWaiting && now < app.idleUntil)
        return;
    app.window->pump(app.engine);
    const double elapsed = now - app.lastFrame;
    app.engine.tick(app.idle ? elapsed : std::min(elapsed, kLongestTick));
    app.lastFrame = now;
    const double idleSeconds = app.engine.idleSeconds();
    app.idle = idleSeconds > kFrameSeconds;
    app.idleUntil = now + std::min(idleSeconds, kLongestIdle);
    app.window->renderer().render(app.engine);
    app.window->renderer().present();
    if (!app.shown && firstPictureReady(app.engine, "Start")) {
        app.shown = true;
        app.window->showWhenReady(app.engine, true);
        EM_ASM({ Module.velnorStarted(); });
    }
}

// A page that goes into the background may never come back (a phone closes
// its tabs): what the app keeps between writes is written now.
EM_BOOL hidden(int, const EmscriptenVisibilityChangeEvent* event, void* data) {
    auto& app = *static_cast<WebApp*>(data);
    if (event->hidden && app.readingStats)
        (void)app.readingStats->flush(Clock::nowUnixMillis()); // a failure is an error line
    return EM_FALSE;
}

// Says in the page why the app did not start, and in the console.
int fail(const std::string& message) {
    std::fprintf(stderr, "velnor: %s\n", message.c_str());
    EM_ASM({ Module.velnorFailed(UTF8ToString($0)); }, message.c_str());
    return 1;
}

} // namespace

// A testing aid, as `tree` of an input script on the desktop: the UI tree as
// JSON (app/UiTreeDump.h), for the page's tests to find nodes by.
extern "C" EMSCRIPTEN_KEEPALIVE const char* velnor_ui_tree() {
    static std::string text;
    text = s_app ? UiTreeDump::describe(s_app->engine).dump() : "{}";
    return text.c_str();
}

int main() {
    const std::filesystem::path dataDir = WebStorage::dataDir;
    auto preferences = Preferences::open(dataDir / "preferences.json");
    if (!preferences.ok())
        return fail(preferences.error().message);
    WebStorage::persistDurableWrites();
    WebTime::install();

    // Never destroyed: the page ends the program by going away.
    auto* app = new WebApp;
    s_app = app;
    app->preferences = std::make_unique<Preferences>(std::move(preferences.value()));
    Preferences::setCurrent(app->preferences.get());
    // Statistics are not worth refusing to start for: one that cannot be read is an error line.
    if (auto readingStats = ReadingStatsFile::open(dataDir / ReadingStatsFile::fileName); readingStats.ok()) {
        app->readingStats.emplace(std::move(readingStats.value()));
        ReadingStatsFile::setCurrent(&*app->readingStats);
    }
    Resources::setRoots({kAssets, kBuiltAssets});

    auto startup = AppStartup::install(app->engine, {dataDir, 0.0, StoreMode{}});
    if (!startup.ok())
        return fail(startup.error().message);
    app->startup = std::move(startup.value());

    double width = 0, height = 0;
    emscripten_get_element_css_size("#canvas", &width, &height);
    auto window = DesktopWindow::open({int(width), int(height), true, dataDir});
    if (!window.ok())
        return fail(window.error().message);
    app->window = std::move(window.value());

    app->engine.scenes().loadScene("Start");
    app->lastFrame = emscripten_get_now() / 1000.0;
    // Work handed to the main thread wakes an idle page at once.
    MainThreadQueue::setWakeup(&DesktopWindow::wake);
    emscripten_set_visibilitychange_callback(app, false, hidden);
    emscripten_set_main_loop_arg(frame, app, 0, false);
    return 0;
}
