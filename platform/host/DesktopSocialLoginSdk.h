#pragma once

#include "platform/SocialLoginSdk.h"

class Engine;

// The social-login SDK on the desktop, where there is no account to log in to:
// it initialises on the next tick, has no deferred app link, and answers login
// and sharing with an error. Tests can make its initialisation fail and can
// cover and uncover the app as the real SDK's login screen does.
class DesktopSocialLoginSdk final : public SocialLoginSdk {
public:
    explicit DesktopSocialLoginSdk(Engine& engine)
        : m_engine(engine) {}

    bool isInitialized() const override { return m_initialized; }
    void init(InitDelegate onInitComplete, HideDelegate onHide) override;
    void activateApp() override;
    void fetchDeferredAppLinkData(std::function<void(const AppLinkResult&)> callback) override;
    void logInWithReadPermissions(std::vector<std::string> permissions,
                                  std::function<void(const LoginResult&)> callback) override;
    void logOut() override;
    void shareLink(const std::string& contentUrl, const std::string& contentTitle,
                   const std::string& contentDescription, const std::string& photoUrl,
                   std::function<void(const ShareResult&)> callback) override;

    // The next initialisation completes without initialising the SDK.
    void setInitFails(bool fails) { m_initFails = fails; }
    // Calls the hide handler given to init, as the SDK does when it covers (false) or uncovers (true) the
    // app.
    void raiseHide(bool isGameShown);
    int activationCount() const { return m_activations; }

private:
    // Runs on the next tick, as the SDK's callbacks do.
    void later(std::function<void()> action);

    Engine& m_engine;
    bool m_initialized = false;
    bool m_initFails = false;
    int m_activations = 0;
    HideDelegate m_onHide;
};
