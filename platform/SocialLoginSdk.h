#pragma once

#include <functional>
#include <string>
#include <vector>

// The social-login SDK as the app uses it: initialisation, app activation,
// deferred app links, login and logout, link sharing. Every callback arrives on
// the main thread.
class SocialLoginSdk {
public:
    struct AppLinkResult {
        std::string url;
        std::string targetUrl;
        std::string ref;
        std::string error;
    };
    struct LoginResult {
        bool cancelled = false;
        std::string error;
        std::string userId;
        std::vector<std::string> grantedPermissions;
    };
    struct ShareResult {
        bool cancelled = false;
        std::string error;
        std::string postId;
    };

    using InitDelegate = std::function<void()>;
    // Called with false while the SDK covers the app, and with true when it hands back.
    using HideDelegate = std::function<void(bool isGameShown)>;

    virtual ~SocialLoginSdk() = default;

    virtual bool isInitialized() const = 0;
    virtual void init(InitDelegate onInitComplete, HideDelegate onHide) = 0;
    virtual void activateApp() = 0;
    virtual void fetchDeferredAppLinkData(std::function<void(const AppLinkResult&)> callback) = 0;
    virtual void logInWithReadPermissions(std::vector<std::string> permissions,
                                          std::function<void(const LoginResult&)> callback) = 0;
    virtual void logOut() = 0;
    virtual void shareLink(const std::string& contentUrl, const std::string& contentTitle,
                           const std::string& contentDescription, const std::string& photoUrl,
                           std::function<void(const ShareResult&)> callback) = 0;

    // The SDK the app uses, or null when there is none. Its owner sets it and
    // clears it before the SDK goes away.
    static SocialLoginSdk* instance();
    static void setCurrent(SocialLoginSdk* sdk);
};

// The result as a JSON object, for the log.
std::string toJson(const SocialLoginSdk::AppLinkResult& result);
