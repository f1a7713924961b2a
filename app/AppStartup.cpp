/*
 * Builds the services the app runs against on the desktop and publishes them as the current ones.
 * Control runs from install, which opens the host state and builds the parts around it, to the
 * constructor, which hands out raw pointers to those parts; the destructor withdraws them. The
 * price list is read during install, so Resources must be able to load it by then.
 */
#include "app/AppStartup.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/res/Resources.h"
#include "platform/PayManager.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/DesktopSocialLoginSdk.h"
#include "platform/host/HostState.h"
#include "platform/host/SpoolAttributionSdk.h"
#include "startup/StartupScenes.h"

namespace {

// The store's product table: every pack of the price list, by its product identifier.
std::vector<SandboxStore::Product> storeProducts() {
    std::vector<SandboxStore::Product> products;
    for (const auto& item :
         PayManager::readShopItems(Resources::loadText(PayManager::configPath), PayManager::configPath))
        products.push_back({item->itemId, std::to_string(item->itemAmount) + " tickets", item->priceStr});
    return products;
}

// None when the synthesizer cannot be opened, and in a browser page, which has
// no synthesizer of ours: the app then has no speech.
std::unique_ptr<SpeechEngine> openSpeech([[maybe_unused]] Engine& engine,
                                         [[maybe_unused]] SynthesizedSpeech::Output output) {
#ifdef __EMSCRIPTEN__
    Debug::LogWarning("Speech: this browser build has no speech synthesizer; reading aloud is unavailable");
    return nullptr;
#else
    return SynthesizedSpeech::create(engine, output);
#endif
}

} // namespace

// Lives on the heap, so the addresses the constructor publishes stay the same when ownership
// passes from install to the AppStartup.
struct AppStartup::Parts {
    Parts(Engine& engine, HostState hostState, DesktopHost::Settings hostSettings,
          std::filesystem::path spoolFile, SynthesizedSpeech::Output speechOutput)
        : state(std::move(hostState))
        , host(engine, state, std::move(hostSettings))
        , socialLogin(engine)
        , attribution(std::move(spoolFile))
        , speech(openSpeech(engine, speechOutput)) {}

    // Must stay declared before host, which is built from it: members are initialised in
    // declaration order and destroyed in reverse.
    HostState state;
    DesktopHost host;
    DesktopSocialLoginSdk socialLogin;
    SpoolAttributionSdk attribution;
    std::unique_ptr<SpeechEngine> speech;
};

DeviceResult<std::unique_ptr<AppStartup>> AppStartup::install(Engine& engine, const Settings& settings) {
    auto state = HostState::open(settings.dataDir);
    // Leaves before a scene is registered or a current pointer set, so a failure has nothing to
    // undo.
    if (!state.ok())
        return state.error();
    auto parts =
        std::make_unique<Parts>(engine, std::move(state.value()),
                                DesktopHost::Settings{HostLocale::fromEnvironment(), settings.hostDeviceDelay,
                                                      settings.store, storeProducts()},
                                settings.dataDir / SpoolAttributionSdk::spoolFileName, settings.speech);
    registerStartupScenes(engine.scenes());
    // The constructor is private, out of reach of std::make_unique.
    return std::unique_ptr<AppStartup>(new AppStartup(std::move(parts)));
}

AppStartup::AppStartup(std::unique_ptr<Parts> parts)
    : m_parts(std::move(parts)) {
    HostActivity::setCurrentActivity(&m_parts->host);
    SocialLoginSdk::setCurrent(&m_parts->socialLogin);
    AttributionSdk::setCurrent(&m_parts->attribution);
    // Null when there is no speech.
    SpeechEngine::setCurrent(m_parts->speech.get());
}

// The body runs before m_parts is destroyed, so these pointers are cleared while their objects
// still exist.
AppStartup::~AppStartup() {
    HostActivity::setCurrentActivity(nullptr);
    SocialLoginSdk::setCurrent(nullptr);
    AttributionSdk::setCurrent(nullptr);
    SpeechEngine::setCurrent(nullptr);
}
