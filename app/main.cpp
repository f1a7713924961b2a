#include "app/CommandLine.h"
#include "app/DesktopWindow.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameDriver.h"
#include "engine/core/Log.h"
#include "engine/device/Preferences.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <optional>

namespace {

std::atomic<bool> s_stopRequested{false};

void requestStop(int) {
    s_stopRequested = true;
}

bool timeIsUp(const Engine& engine, const Options& options) {
    return options.seconds && engine.clock().unscaledTime >= *options.seconds - 1e-9;
}

void registerScenes(Engine& engine) {
    engine.scenes().registerScene("Start", [](Engine&) {});
}

int runHeadless(Engine& engine, const Options& options) {
    while (!s_stopRequested && !timeIsUp(engine, options)) {
        const int fps = engine.clock().targetFrameRate > 0 ? engine.clock().targetFrameRate : 60;
        engine.tick(1.0 / fps);
    }
    return 0;
}

int runWindowed(Engine& engine, const Options& options) {
    std::string error;
    std::optional<DesktopWindow> window = DesktopWindow::open(540, 960, error);
    if (!window) {
        std::fprintf(stderr, "velnor: %s (use --headless to run without a display)\n", error.c_str());
        return 1;
    }
    RealTimeDriver driver(engine);
    driver.run([&] { return window->pump(engine) && !s_stopRequested && !timeIsUp(engine, options); },
               [&] { window->present(); });
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const ParsedCommandLine parsed = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.error) {
        std::fprintf(stderr, "velnor: %s\n\n%s", parsed.error->c_str(), usageText().c_str());
        return 2;
    }
    const Options& options = parsed.options;
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }

    std::error_code error;
    std::filesystem::create_directories(options.dataDir, error);
    if (error) {
        std::fprintf(stderr, "velnor: cannot create the data folder %s: %s\n", options.dataDir.c_str(),
                     error.message().c_str());
        return 1;
    }
    EngineLog::setVerbose(options.verbose);
    EngineLog::openFile(options.dataDir / "velnor.log");

    auto preferences = Preferences::open(options.dataDir / "preferences.json");
    if (!preferences.ok()) {
        std::fprintf(stderr, "velnor: %s\n", preferences.error().message.c_str());
        return 1;
    }
    Preferences::setCurrent(&preferences.value());

    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);

    int status = 0;
    {
        Engine engine;
        registerScenes(engine);
        engine.scenes().loadScene("Start");
        status = options.headless ? runHeadless(engine, options) : runWindowed(engine, options);
    }
    Preferences::setCurrent(nullptr);
    EngineLog::closeFile();
    return status;
}
