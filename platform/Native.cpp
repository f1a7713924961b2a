/*
 * Forwards sharing and clipboard requests to the host activity and runs the social-login SDK. Init
 * stores the activity, starts the login SDK and then passes the identifier to analytics. A first
 * FBInit continues in InitCallback, which activates the app and asks for a deferred link, whose
 * result is logged. Host requests pass through CallNative and need Init to have run.
 */
#include "platform/Native.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "platform/AppflyerManager.h"
#include "platform/NativeSender.h"

namespace {

// The SDK, or null after one error line saying which operation could not run.
SocialLoginSdk* sdkFor(std::string_view operation) {
    SocialLoginSdk* sdk = SocialLoginSdk::instance();
    if (!sdk)
        Debug::LogError("Native." + std::string(operation) + ": there is no social-login SDK");
    return sdk;
}

} // namespace

void Native::Init() {
    instance()->jo = HostActivity::instance();
    // A missing host does not end Init, because the two SDK steps below do not use it.
    if (!instance()->jo)
        Debug::LogError("Native: there is no host activity; host calls will be dropped");
    FBInit();
    AppflyerManager::Init();
}

void Native::CallNative(const std::string& methodName, const HostArgs& args) {
    callHostMethod(instance()->jo, methodName, args);
}

void Native::SystemShareUrl(const std::string& content, const std::string& title,
                            const std::string& subject) {
    CallNative("SystemShareUrl", {content, title, subject});
}

void Native::FBShareUrl(const std::string& url, const std::string& quote) {
    CallNative("FBShareUrl", {url, quote});
}

void Native::getClipboardContent() {
    CallNative("getClipContent");
}

void Native::FBInit() {
    SocialLoginSdk* sdk = sdkFor("FBInit");
    if (!sdk)
        return;
    // An SDK that is already up is only activated: no second init, and no new request for the
    // deferred link.
    if (sdk->isInitialized()) {
        sdk->activateApp();
        return;
    }
    sdk->init(&Native::InitCallback, &Native::OnHideUnity);
}

void Native::InitCallback() {
    // The SDK is looked up again because this runs as a callback, and init can also end without
    // success.
    SocialLoginSdk* sdk = SocialLoginSdk::instance();
    if (!sdk || !sdk->isInitialized()) {
        Debug::Log("Failed to Initialize the Facebook SDK");
        return;
    }
    sdk->activateApp();
    sdk->fetchDeferredAppLinkData(&Native::DeepLinkCallback);
}

void Native::OnHideUnity(bool isGameShown) {
    // Returning sets the scale to 1.0, whatever it was before the app was covered.
    Time::setTimeScale(isGameShown ? 1.0 : 0.0);
}

void Native::DeepLinkCallback(const SocialLoginSdk::AppLinkResult& result) {
    Debug::Log("DeepLinkCallback" + toJson(result));
}

void Native::FBLogin(LoginCallback callback) {
    // Without an SDK the callback is not called, so the caller gets no answer beyond the error
    // line.
    SocialLoginSdk* sdk = sdkFor("FBLogin");
    if (!sdk)
        return;
    // Any earlier session is ended first, so the login does not build on it.
    sdk->logOut();
    sdk->logInWithReadPermissions({"public_profile"}, std::move(callback));
}

void Native::FBLoginout() {
    if (SocialLoginSdk* sdk = sdkFor("FBLoginout"))
        sdk->logOut();
}

void Native::ShareLink(const std::string& contentURL, const std::string& contentTitle,
                       const std::string& contentDescription, const std::string& photoURL,
                       OnFBShareLinkSucceed onFBShareLinkSucceed, OnFBShareLinkFailed onFBShareLinkFailed) {
    Debug::Log("ShareLink Facebook: contentURL = " + contentURL + ", contentTitle = " + contentTitle +
               ", contentDescription = " + contentDescription + ", photoURL = " + photoURL);
    SocialLoginSdk* sdk = sdkFor("ShareLink");
    if (!sdk)
        return;
    // Both callbacks are moved into the lambda, since the result may arrive after this method has
    // returned.
    sdk->shareLink(contentURL, contentTitle, contentDescription, photoURL,
                   [succeed = std::move(onFBShareLinkSucceed),
                    failed = std::move(onFBShareLinkFailed)](const SocialLoginSdk::ShareResult& result) {
                       // Cancelling counts as failure even without an error text: the caller then
                       // gets failed(true, ""). Both callbacks default to empty and are tested
                       // first, because calling an empty std::function throws.
                       if (result.cancelled || !result.error.empty()) {
                           Debug::LogError("ShareLink Failed");
                           if (failed)
                               failed(result.cancelled, result.error);
                           return;
                       }
                       Debug::Log("ShareLink Succeed");
                       if (succeed)
                           succeed(result.postId);
                   });
}
