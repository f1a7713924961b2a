// The app's hall as it runs, with the catalogue of the asset folder in
// VELNOR_HALL_ASSETS (default: the shipped one); bench/app_figures.sh runs it
// with the shipped two books and with generated catalogues:
//   BM_HallReady   start-up from the first tick until the hall has drawn its
//                  first frame (covers on screen decoded), headless at 540 x 960;
//                  the process's peak memory after it is reported as a counter;
//   BM_IdleTick    one tick of the hall with nothing to do but its free-ticket
//                  countdown, and the render call a window makes after it;
//   BM_DragFrame   one frame of a finger dragging the cover list: the pointer
//                  moves, the tick, and the drawing of the frame.
// The two frame figures also run a fixed number of frames (".../iterations:N"),
// which bench/app_figures.sh counts in instructions under callgrind: a count
// does not move with the load of a shared machine, as times do.

#include "app/AppStartup.h"
#include "economy/NetworkTime.h"
#include "economy/TimeTaskManager.h"
#include "engine/core/Engine.h"
#include "engine/device/Preferences.h"
#include "engine/render/SdlRenderer.h"
#include "engine/res/PictureCache.h"
#include "engine/res/Resources.h"
#include "engine/ui/EventSystem.h"
#include "tests/economy/SntpResponder.h"
#include "tests/engine/device/TempFolder.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <valgrind/callgrind.h>

namespace {

constexpr double kTick = 1.0 / 30;
// The hall opens about three seconds after launch; it has drawn by then.
constexpr double kHallOpen = 3.5;

// Peak resident memory of the process, in MB.
double peakMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

// A time server on loopback that tells the time of the machine, so that the
// hall's countdown runs as it does on a phone with a network.
class LoopbackTime {
public:
    LoopbackTime()
        : m_server(SntpResponder::Reply::Time,
                   static_cast<uint32_t>(std::time(nullptr) + kSecondsFrom1900To1970)) {
        NetworkTime::GetInstance().setServerOverride("127.0.0.1");
        NetworkTime::GetInstance().setPort(m_server.port());
    }
    ~LoopbackTime() {
        NetworkTime::GetInstance().setServerOverride(std::nullopt);
        NetworkTime::GetInstance().setPort(SntpClient::defaultPort);
    }
    LoopbackTime(const LoopbackTime&) = delete;
    LoopbackTime& operator=(const LoopbackTime&) = delete;

private:
    static constexpr int64_t kSecondsFrom1900To1970 = 2'208'988'800;
    SntpResponder m_server;
};

// Under callgrind started with --collect-atstart=no, only the frames between
// the making and the end of one of these are counted; elsewhere it does nothing.
class CountedFrames {
public:
    CountedFrames() { CALLGRIND_TOGGLE_COLLECT; }
    ~CountedFrames() { CALLGRIND_TOGGLE_COLLECT; }
    CountedFrames(const CountedFrames&) = delete;
    CountedFrames& operator=(const CountedFrames&) = delete;
};

bool countdownRunning() {
    return TimeTaskManager::hasInstance() && TimeTaskManager::instance()->waitSecond > 0;
}

// The app from a fresh data folder, its hall open and drawn, its countdown running.
struct Hall {
    LoopbackTime time;
    TempFolder folder;
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<SdlRenderer> renderer;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<AppStartup> startup;

    Hall() {
        const char* assets = std::getenv("VELNOR_HALL_ASSETS");
        Resources::setRoots({assets ? assets : VELNOR_SOURCE_ASSETS, VELNOR_BUILT_ASSETS});
        PictureCache::clear();
        preferences = std::make_unique<Preferences>(std::move(Preferences::open(folder / "p.json").value()));
        Preferences::setCurrent(preferences.get());
        renderer = std::move(SdlRenderer::createHeadless(540, 960).value());
        engine = std::make_unique<Engine>();
        startup = std::move(AppStartup::install(*engine, {folder.path(), 0.0, {}}).value());
        engine->scenes().loadScene("Start");
        while (engine->clock().unscaledTime < kHallOpen)
            engine->tick(kTick);
        // The time comes back on a thread of its own.
        while (!countdownRunning()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            engine->tick(kTick);
        }
        renderer->render(*engine);
    }
    ~Hall() {
        startup.reset();
        engine.reset();
        Preferences::setCurrent(nullptr);
    }
};

void BM_HallReady(benchmark::State& state) {
    for (auto _ : state) {
        auto hall = std::make_unique<Hall>();
        state.PauseTiming();
        hall.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_HallReady)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_IdleTick(benchmark::State& state) {
    Hall hall;
    auto frame = [&] {
        hall.engine->tick(kTick);
        hall.renderer->render(*hall.engine);
    };
    // Ten seconds first: the countdown's digits have all been drawn once.
    for (int i = 0; i < 300; ++i)
        frame();
    const CountedFrames counted;
    for (auto _ : state)
        frame();
}
BENCHMARK(BM_IdleTick)->Unit(benchmark::kMicrosecond);
// A hundred seconds: a hundred countdown frames.
BENCHMARK(BM_IdleTick)->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_DragFrame(benchmark::State& state) {
    Hall hall;
    // Up and down over the list's middle, 20 pixels a frame.
    const float x = 270;
    float y = 700;
    float step = -20;
    auto frame = [&] {
        if (y < 300 || y > 800)
            step = -step;
        y += step;
        EventSystem::pointerMove(EventSystem::mousePointerId, x, y);
        hall.engine->tick(kTick);
        hall.renderer->render(*hall.engine);
    };
    EventSystem::pointerDown(EventSystem::mousePointerId, x, y);
    // One sweep first: the figure is the drag, not the first showing of rows.
    for (int i = 0; i < 50; ++i)
        frame();
    const CountedFrames counted;
    for (auto _ : state)
        frame();
    EventSystem::pointerUp(EventSystem::mousePointerId, x, y);
}
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragFrame)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

BENCHMARK_MAIN();
