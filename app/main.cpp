#include "app/AppStartup.h"
#include "app/AssetFolders.h"
#include "app/Backdrop.h"
#include "app/CommandLine.h"
#include "app/DesktopWindow.h"
#include "app/FirstPicture.h"
#include "app/InputScript.h"
#include "app/ScriptPlayer.h"
#include "app/TestScenes.h"
#include "economy/LocalSaveManager.h"
#include "economy/NetworkTime.h"
#include "economy/ReadingStatsFile.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameDriver.h"
#include "engine/core/Log.h"
#include "engine/device/Clock.h"
#include "engine/device/DurableFile.h"
#include "engine/device/Preferences.h"
#include "engine/render/SdlRenderer.h"
#include "engine/res/Resources.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace {

// Written by the signal handler and read before each tick. A handler may touch very little, so it
// sets this flag and leaves the stopping to the loop.
std::atomic<bool> s_stopRequested{false};

void requestStop(int) {
    s_stopRequested = true;
}

void registerScenes(Engine& engine) {
    registerTestScenes(engine.scenes());
}

// Why the assets folder cannot be the app's, if it cannot: a run on it would
// show nothing but a black screen.
std::optional<std::string> assetsProblem(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return "the assets folder " + folder.string() + " does not exist or is not a folder";
    // An iterator equal to the end one means no entries, and a folder that cannot be opened gives
    // the same, hence one message for both.
    if (std::filesystem::directory_iterator(folder, error) == std::filesystem::directory_iterator())
        return "the assets folder " + folder.string() + " is empty or cannot be read";
    return std::nullopt;
}

// The data folder holds the save and a log, so the folders made here, the
// parents too (~/.local, ~/.local/share), are the user's alone, whatever the umask.
DeviceStatus createDataFolder(const std::filesystem::path& folder) {
    if (DeviceStatus created = DurableFile::createPrivateFolders(folder); !created.ok())
        return DeviceError{"cannot create the data folder " + folder.string() + ": " +
                           created.error().message};
    return {};
}

// Reads and checks the script before anything runs; a bad script stops the
// run with status 2, like a bad option.
std::optional<std::vector<ScriptCommand>> readScript(const std::filesystem::path& file) {
    const DeviceResult<std::optional<std::string>> text = DurableFile::read(file);
    // Two different failures: the result holds an error when reading failed, and an empty optional
    // when there is no file. ok() is tested first, before value() is touched.
    if (!text.ok() || !text.value()) {
        std::fprintf(stderr, "velnor: cannot read the input script %s: %s\n", file.c_str(),
                     text.ok() ? "there is no such file" : text.error().message.c_str());
        return std::nullopt;
    }
    ParsedScript parsed = parseInputScript(*text.value(), file.string());
    if (parsed.error) {
        std::fprintf(stderr, "velnor: %s\n", parsed.error->c_str());
        return std::nullopt;
    }
    return std::move(parsed.commands);
}

class Run {
public:
    // Keeps references only, so the engine, options and renderer must outlive the Run.
    Run(Engine& engine, const Options& options, Renderer& renderer)
        : m_engine(engine)
        , m_options(options)
        , m_renderer(renderer) {}

    // Writes the current frame.
    DeviceStatus writeShot(const std::filesystem::path& file) {
        // Draws afresh, because a headless run has drawn nothing in its loop.
        m_renderer.render(m_engine);
        return m_renderer.savePng(file);
    }

    // Before each tick: false once the run is over.
    bool keepGoing(ScriptPlayer* script) {
        // The test clock follows engine time, not the machine's: a start of 1000 s with 2.5 s on
        // the engine's clock gives 1,002,500 ms, however fast the ticks run.
        if (m_options.testClockStart)
            Clock::setFixedNow(*m_options.testClockStart * 1000 +
                               static_cast<int64_t>(m_engine.clock().unscaledTime * 1000));
        if (s_stopRequested)
            return false;
        // The small slack absorbs rounding: sixty ticks of 1/60 s may add up to just under 1, and
        // a one-second run would then take an extra tick.
        if (m_options.seconds && m_engine.clock().unscaledTime >= *m_options.seconds - 1e-9)
            return false;
        // Comes last so that no script command runs once the run is over. Without a script the run
        // goes on.
        return !script || script->runDue(m_engine);
    }

    // Asked anew for each headless tick, so a changed target rate counts from the next one. A rate
    // of 30 gives 1/30 s; zero or less falls back to 1/60 s.
    double tickSeconds() const {
        const int fps = m_engine.clock().targetFrameRate;
        return 1.0 / (fps > 0 ? fps : 60);
    }

private:
    Engine& m_engine;
    const Options& m_options;
    Renderer& m_renderer;
};

// Without realtime the ticks follow each other with no waiting, each moving the engine on by a
// fixed step: ten seconds at 60 a second take about 600 ticks, however long those last.
int runHeadless(Engine& engine, const Options& options, Run& run, ScriptPlayer* script) {
    if (options.realtime) {
        RealTimeDriver(engine).run([&] { return run.keepGoing(script); });
        return 0;
    }
    // Frames are drawn only when a picture is asked for: nothing else reads them.
    while (run.keepGoing(script))
        engine.tick(run.tickSeconds());
    return 0;
}

int runWindowed(Engine& engine, const Options& options, DesktopWindow& window, Run& run,
                ScriptPlayer* script) {
    // While the app is idle the loop sleeps until an event or the engine's next
    // timer, and wakes for the end of the run and for the script's next command.
    const auto wait = [&](double seconds) {
        const double now = engine.clock().unscaledTime;
        if (options.seconds)
            seconds = std::min(seconds, *options.seconds - now);
        // Script commands come at the frame rate at most, as frames would.
        if (script)
            seconds = std::min(seconds, std::max(script->secondsUntilNext(now), run.tickSeconds()));
        DesktopWindow::wait(seconds);
    };
    MainThreadQueue::setWakeup(&DesktopWindow::wake);
    RealTimeDriver driver(engine);
    driver.run([&] { return window.pump(engine) && run.keepGoing(script); },
               [&] {
                   window.renderer().render(engine);
                   window.renderer().present();
                   window.showWhenReady(engine, firstPictureReady(engine, options.scene.value_or("Start")));
               },
               RealTimeDriver::Wait{wait});
    MainThreadQueue::setWakeup(nullptr);
    return 0;
}

int runApp(Engine& engine, const Options& options) {
    std::vector<ScriptCommand> commands;
    if (options.inputScript) {
        auto read = readScript(*options.inputScript);
        if (!read)
            return 2;
        commands = std::move(*read);
    }
    const std::string scene = options.scene.value_or("Start");
    // Checked before any renderer is made, so a mistyped name opens no window.
    if (!engine.scenes().hasScene(scene)) {
        std::fprintf(stderr, "velnor: there is no scene \"%s\"\n", scene.c_str());
        return 2;
    }

    // Just one of these is filled. Both are declared before run and script, which use the
    // renderer, and so are destroyed after them.
    std::unique_ptr<SdlRenderer> headless;
    std::unique_ptr<DesktopWindow> window;
    if (options.headless) {
        auto created = SdlRenderer::createHeadless(options.windowWidth, options.windowHeight);
        if (!created.ok()) {
            std::fprintf(stderr, "velnor: %s\n", created.error().message.c_str());
            return 1;
        }
        headless = std::move(created.value());
        headless->setClearColor(backdropColor);
    } else {
        auto opened = DesktopWindow::open(
            {options.windowWidth, options.windowHeight, options.windowGiven, options.dataDir});
        if (!opened.ok()) {
            std::fprintf(stderr, "velnor: %s (use --headless to run without a display)\n",
                         opened.error().message.c_str());
            return 1;
        }
        window = std::move(opened.value());
    }
    Renderer& renderer = headless ? static_cast<Renderer&>(*headless) : window->renderer();
    Run run(engine, options, renderer);
    std::optional<ScriptPlayer> script;
    if (options.inputScript)
        script.emplace(std::move(commands), options.inputScript->string(),
                       [&](const std::string& file) { return run.writeShot(file); });

    // The scene is built once the picture, and with it the screen, has its size.
    engine.scenes().loadScene(scene);
    ScriptPlayer* player = script ? &*script : nullptr;
    int status = window ? runWindowed(engine, options, *window, run, player)
                        : runHeadless(engine, options, run, player);
    if (options.screenshot) {
        // Taken after the loop, so it shows the state in which the run ended.
        if (const DeviceStatus written = run.writeShot(*options.screenshot); !written.ok()) {
            std::fprintf(stderr, "velnor: %s\n", written.error().message.c_str());
            status = 1;
        }
    }
    // The script's failure outranks the screenshot's: a script status of 3 replaces the 1 set
    // above.
    if (script && script->status() != 0)
        status = script->status();
    return status;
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
    if (options.version) {
        std::fputs(versionText().c_str(), stdout);
        return 0;
    }

    const std::vector<std::filesystem::path> assetRoots =
        AssetFolders::roots(options.assetsDir, AssetFolders::runningProgram());
    if (const std::optional<std::string> problem = assetsProblem(assetRoots.front())) {
        std::fprintf(stderr, "velnor: %s\n", problem->c_str());
        return 1;
    }
    if (const DeviceStatus created = createDataFolder(options.dataDir); !created.ok()) {
        std::fprintf(stderr, "velnor: %s\n", created.error().message.c_str());
        return 1;
    }
    EngineLog::setVerbose(options.verbose);
    LocalSaveManager::logDocuments = options.logSaves;
    EngineLog::openFile(options.dataDir / "velnor.log");
    // Every failed write is an error line too; this one says up front that nothing will last.
    if (::access(options.dataDir.c_str(), W_OK) != 0)
        Debug::LogError("the data folder " + options.dataDir.string() + " cannot be written (" +
                        std::strerror(errno) +
                        "); running without saving: changes last until the app closes");

    auto preferences = Preferences::open(options.dataDir / "preferences.json");
    if (!preferences.ok()) {
        std::fprintf(stderr, "velnor: %s\n", preferences.error().message.c_str());
        return 1;
    }
    Preferences::setCurrent(&preferences.value());
    // Statistics are not worth refusing to start for: one that cannot be read is an error line.
    auto readingStats = ReadingStatsFile::open(options.dataDir / ReadingStatsFile::fileName);
    if (readingStats.ok())
        ReadingStatsFile::setCurrent(&readingStats.value());
    Resources::setRoots(assetRoots);
    if (options.ntpServer)
        NetworkTime::GetInstance().setServerOverride(options.ntpServer);
    if (options.testClockStart)
        Clock::setFixedNow(*options.testClockStart * 1000);

    // Closing the terminal (SIGHUP) ends the run as cleanly as Ctrl+C and SIGTERM.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, requestStop);

    int status = 0;
    {
        Engine engine;
        registerScenes(engine);
        auto startup =
            AppStartup::install(engine, {options.dataDir, options.hostDeviceDelay, options.store,
                                         options.headless ? SynthesizedSpeech::Output::Silent
                                                          : SynthesizedSpeech::Output::SoundDevice});
        if (startup.ok()) {
            status = runApp(engine, options);
        } else {
            std::fprintf(stderr, "velnor: %s\n", startup.error().message.c_str());
            status = 1;
        }
    }
    if (readingStats.ok())
        (void)readingStats.value().flush(Clock::nowUnixMillis()); // a failure is an error line
    ReadingStatsFile::setCurrent(nullptr);
    Preferences::setCurrent(nullptr);
    EngineLog::closeFile();
    return status;
}
