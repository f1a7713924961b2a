#pragma once

#include "engine/device/DeviceResult.h"
#include "platform/host/StoreMode.h"
#include "platform/host/SynthesizedSpeech.h"

#include <filesystem>
#include <memory>
#include <optional>

class Engine;

// The app on the desktop: registers the start-up and hall scenes, and creates
// what a phone would provide beside the app (the host activity, the
// social-login SDK, the attribution SDK's spool, the speech engine), which stay the current ones
// while this lives. The host's store learns its products from the app's price
// list, as a store is set up beside its app. Destroy it before the engine.
class AppStartup {
public:
    struct Settings {
        // Where the host keeps its state and the attribution events are spooled.
        std::filesystem::path dataDir;
        // Seconds before the host answers the device request; none withholds the answer.
        std::optional<double> hostDeviceDelay = 0.0;
        // How the host's sandbox store answers purchases.
        StoreMode store;
        // Where speech is heard: a window speaks through the sound output, a
        // headless run silently by game time.
        SynthesizedSpeech::Output speech = SynthesizedSpeech::Output::Silent;
    };

    // Fails when the host's state in the data folder cannot be read or written.
    static DeviceResult<std::unique_ptr<AppStartup>> install(Engine& engine, const Settings& settings);

    ~AppStartup();
    AppStartup(const AppStartup&) = delete;
    AppStartup& operator=(const AppStartup&) = delete;

private:
    struct Parts;
    explicit AppStartup(std::unique_ptr<Parts> parts);

    std::unique_ptr<Parts> m_parts;
};
