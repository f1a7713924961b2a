/*
 * Answers the social-login calls without a real SDK. Results are posted to the main thread queue
 * through later, so a caller never gets its callback while still inside its own call. The hide
 * handler is the exception: raiseHide calls it directly, and it is known only after init.
 */
#include "platform/host/DesktopSocialLoginSdk.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {
constexpr const char* s_unavailable = "not available on the desktop";
} // namespace

void DesktopSocialLoginSdk::later(std::function<void()> action) {
    m_engine.mainThread().post(std::move(action));
}

void DesktopSocialLoginSdk::init(InitDelegate onInitComplete, HideDelegate onHide) {
    m_onHide = std::move(onHide);
    later([this, onInitComplete = std::move(onInitComplete)] {
        // The flag is read when the posted task runs, so setInitFails still counts after init was
        // called. The completion callback runs either way, and callers must check isInitialized.
        m_initialized = !m_initFails;
        if (onInitComplete)
            onInitComplete();
    });
}

void DesktopSocialLoginSdk::activateApp() {
    ++m_activations;
    Debug::Log("Desktop social-login SDK: app activated");
}

void DesktopSocialLoginSdk::fetchDeferredAppLinkData(std::function<void(const AppLinkResult&)> callback) {
    later([callback = std::move(callback)] {
        if (callback)
            callback(AppLinkResult{});
    });
}

void DesktopSocialLoginSdk::logInWithReadPermissions(std::vector<std::string>,
                                                     std::function<void(const LoginResult&)> callback) {
    later([callback = std::move(callback)] {
        LoginResult result;
        result.error = s_unavailable;
        if (callback)
            callback(result);
    });
}

void DesktopSocialLoginSdk::logOut() {}

void DesktopSocialLoginSdk::shareLink(const std::string&, const std::string&, const std::string&,
                                      const std::string&, std::function<void(const ShareResult&)> callback) {
    later([callback = std::move(callback)] {
        ShareResult result;
        result.error = s_unavailable;
        if (callback)
            callback(result);
    });
}

void DesktopSocialLoginSdk::raiseHide(bool isGameShown) {
    if (m_onHide)
        m_onHide(isGameShown);
}
