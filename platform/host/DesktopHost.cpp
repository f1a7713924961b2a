/*
 * Routes each host call by its method name to the device answer, the sandbox store or a log line.
 * Device answers wait as due times that an input-phase system checks on each run, while the store
 * answers through the callback given to it at construction. Both kinds go out through the engine's
 * message queue to the same receiver.
 */
#include "platform/host/DesktopHost.h"

#include "core/BuildSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "platform/PayManager.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <span>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 8> s_phoneOnlyMethods = {
    "requestComment",   "googleLogin",    "googleLogout", "checkNotifySetting",
    "setNotifySetting", "SystemShareUrl", "FBShareUrl",   "getClipContent"};

bool isOneOf(std::string_view method, std::span<const std::string_view> methods) {
    return std::find(methods.begin(), methods.end(), method) != methods.end();
}

} // namespace

// The store is built from m_settings, not from the parameter, which has been moved from by then;
// m_settings must therefore stay declared before m_store.
DesktopHost::DesktopHost(Engine& engine, HostState& state, Settings settings)
    : m_engine(engine)
    , m_state(state)
    , m_settings(std::move(settings))
    , m_store(state, m_settings.store, m_settings.products,
              [this](const std::string& method, const std::string& text) {
                  m_engine.messages().send("NativeReceiver", method, text);
              }) {
    m_system = m_engine.addSystem(FramePhase::Input, [this] { sendDueAnswers(); });
    // On a phone the app has the store's key as a setting; here the sandbox
    // store's own is handed over.
    PayManager::storePublicKey = m_store.publicKey();
}

// The registered system captures this object, so it must be removed before the members go away.
DesktopHost::~DesktopHost() {
    m_engine.removeSystem(m_system);
}

void DesktopHost::call(const std::string& method, const HostArgs& args) {
    if (method == "getDeviceInfo") {
        answerDeviceInfo();
    } else if (SandboxStore::isStoreMethod(method)) {
        // Recorded before the store acts, so storeCalls() already lists the call while the store
        // handles it.
        m_storeCalls.push_back({method, args});
        m_store.call(method, args);
    } else if (isOneOf(method, s_phoneOnlyMethods)) {
        Debug::Log("Desktop host: \"" + method + "\" is not available on the desktop");
    } else {
        Debug::LogError("Desktop host: no method \"" + method + "\" (arguments " + describeHostArgs(args) +
                        ")");
    }
}

std::string DesktopHost::deviceRecord() const {
    const nlohmann::ordered_json record = {
        {"versionCode", BuildSettings::hostVersionCode},
        {"uuid", m_state.uuid()},
        {"countryCode", m_settings.locale.countryCode},
        {"languageCode", m_settings.locale.languageCode},
        {"pixelRatio", 1},
        {"platform", "DESKTOP"},
        {"screenScale", 1},
        {"cdnIP", ""},
        {"keySign", BuildSettings::hostKeySign},
    };
    return record.dump();
}

void DesktopHost::answerDeviceInfo() {
    // Tests whether a delay is present, not its value: 0.0 still gets an answer.
    if (!m_settings.deviceDelay) {
        Debug::Log("Desktop host: the \"device\" answer is withheld (--host-device-delay never)");
        return;
    }
    // Asked at 10.0 with a delay of 0.5, the answer is due at 10.5. With no delay it is already
    // due and is sent by the call below.
    m_dueAnswers.push_back(m_engine.clock().unscaledTime + *m_settings.deviceDelay);
    sendDueAnswers();
}

void DesktopHost::sendDueAnswers() {
    const double now = m_engine.clock().unscaledTime;
    // A small tolerance keeps a delay of whole ticks from slipping a tick through rounding.
    const auto due = [now](double at) { return at <= now + 1e-9; };
    // Due entries are counted and erased before sending, so the list is settled if a send leads to
    // another request. Two requests due together get two answers.
    const auto count = std::count_if(m_dueAnswers.begin(), m_dueAnswers.end(), due);
    std::erase_if(m_dueAnswers, due);
    for (auto i = 0; i < count; ++i)
        m_engine.messages().send("NativeReceiver", "device", deviceRecord());
}
