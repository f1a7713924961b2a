#pragma once

#include "engine/core/Singleton.h"
#include "engine/device/HostActivity.h"
#include "platform/SocialLoginSdk.h"

#include <functional>
#include <string>

// Calls the host for the store and sharing, and drives the social-login SDK.
// Single instance on the node "Native".
class Native : public SingleInstance<Native> {
public:
    using OnFBShareLinkSucceed = std::function<void(const std::string& postId)>;
    using OnFBShareLinkFailed = std::function<void(bool isCancel, const std::string& errorInfo)>;
    using LoginCallback = std::function<void(const SocialLoginSdk::LoginResult&)>;

    // Binds to the host activity, initialises the social-login SDK and gives the
    // analytics SDK the installation identifier, which must be known by then.
    static void Init();
    static void CallNative(const std::string& methodName, const HostArgs& args = {});

    static void SystemShareUrl(const std::string& content, const std::string& title,
                               const std::string& subject);
    static void FBShareUrl(const std::string& url, const std::string& quote);
    static void getClipboardContent();

    static void FBInit();
    static void FBLogin(LoginCallback callback);
    static void FBLoginout();
    static void ShareLink(const std::string& contentURL, const std::string& contentTitle,
                          const std::string& contentDescription, const std::string& photoURL,
                          OnFBShareLinkSucceed onFBShareLinkSucceed = {},
                          OnFBShareLinkFailed onFBShareLinkFailed = {});

private:
    static void InitCallback();
    // The SDK covers the app (false) or hands back (true); game time stands still meanwhile.
    static void OnHideUnity(bool isGameShown);
    static void DeepLinkCallback(const SocialLoginSdk::AppLinkResult& result);

    // The host activity; null until Init, or when the app runs without a host.
    HostActivity* jo = nullptr;
};
