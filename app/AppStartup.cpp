#include "app/AppStartup.h"

#include "core/startup/StartupScenes.h"
#include "engine/core/Engine.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/DesktopSocialLoginSdk.h"
#include "platform/host/HostState.h"
#include "platform/host/SpoolAttributionSdk.h"

struct AppStartup::Parts {
    Parts(Engine& engine, DesktopHost::Settings hostSettings, std::filesystem::path spoolFile)
        : host(engine, std::move(hostSettings))
        , socialLogin(engine)
        , attribution(std::move(spoolFile)) {}

    DesktopHost host;
    DesktopSocialLoginSdk socialLogin;
    SpoolAttributionSdk attribution;
};

DeviceResult<std::unique_ptr<AppStartup>> AppStartup::install(Engine& engine, const Settings& settings) {
    auto state = HostState::open(settings.dataDir);
    if (!state.ok())
        return state.error();
    auto parts = std::make_unique<Parts>(
        engine,
        DesktopHost::Settings{state.value().uuid(), HostLocale::fromEnvironment(), settings.hostDeviceDelay},
        settings.dataDir / SpoolAttributionSdk::spoolFileName);
    registerStartupScenes(engine.scenes());
    return std::unique_ptr<AppStartup>(new AppStartup(std::move(parts)));
}

AppStartup::AppStartup(std::unique_ptr<Parts> parts)
    : m_parts(std::move(parts)) {
    HostActivity::setCurrentActivity(&m_parts->host);
    SocialLoginSdk::setCurrent(&m_parts->socialLogin);
    AttributionSdk::setCurrent(&m_parts->attribution);
}

AppStartup::~AppStartup() {
    HostActivity::setCurrentActivity(nullptr);
    SocialLoginSdk::setCurrent(nullptr);
    AttributionSdk::setCurrent(nullptr);
}
