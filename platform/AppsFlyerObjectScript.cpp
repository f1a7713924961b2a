/*
 * Starts the attribution SDK from a scene node and writes the SDK's callbacks back to its own log.
 * The constructor fills the keys from IGlobal, Awake registers one message handler per callback,
 * and Start configures and starts the SDK, giving it the node's name as the address for those
 * messages. The handlers must be registered before the SDK is initialised.
 */
#include "platform/AppsFlyerObjectScript.h"

#include "core/IGlobal.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/res/ComponentRegistry.h"
#include "platform/AttributionSdk.h"

#include <optional>

VELNOR_COMPONENT(AppsFlyerObjectScript, field("devKey", &AppsFlyerObjectScript::devKey),
                 field("andriodAppID", &AppsFlyerObjectScript::andriodAppID),
                 field("appleAppID", &AppsFlyerObjectScript::appleAppID),
                 field("isDebug", &AppsFlyerObjectScript::isDebug),
                 field("getConversionData", &AppsFlyerObjectScript::getConversionData));

namespace {

// Looks the SDK up on each call, as it may be gone when a message arrives; the message is then
// dropped.
void sdkLog(const std::string& tag, const std::string& message) {
    if (AttributionSdk* sdk = AttributionSdk::instance()) {
        sdk->AFLog(tag, message);
    }
}

} // namespace

AppsFlyerObjectScript::AppsFlyerObjectScript()
    : devKey(IGlobal::APPSFLYER_DEV_KEY)
    , andriodAppID(IGlobal::APPSFLYER_ANDRIOD_ID)
    , appleAppID(IGlobal::APPSFLYER_IOS_ID) {}

void AppsFlyerObjectScript::onConversionDataSuccess(const std::string& conversionData) {
    sdkLog("didReceiveConversionData", conversionData);
}

void AppsFlyerObjectScript::onConversionDataFail(const std::string& error) {
    sdkLog("didReceiveConversionDataWithError", error);
}

void AppsFlyerObjectScript::onAppOpenAttribution(const std::string& attributionData) {
    sdkLog("onAppOpenAttribution", attributionData);
}

void AppsFlyerObjectScript::onAppOpenAttributionFailure(const std::string& error) {
    sdkLog("onAppOpenAttributionFailure", error);
}

// The handlers capture this component by pointer, so they must not be called after it is
// destroyed.
void AppsFlyerObjectScript::Awake() {
    registerMessage("onConversionDataSuccess",
                    [this](const std::string& text) { onConversionDataSuccess(text); });
    registerMessage("onConversionDataFail", [this](const std::string& text) { onConversionDataFail(text); });
    registerMessage("onAppOpenAttribution", [this](const std::string& text) { onAppOpenAttribution(text); });
    registerMessage("onAppOpenAttributionFailure",
                    [this](const std::string& text) { onAppOpenAttributionFailure(text); });
}

void AppsFlyerObjectScript::Start() {
    // The SDK addresses the node by name, so the node has to survive scene changes.
    node()->dontDestroyOnLoad();
    AttributionSdk* sdk = AttributionSdk::instance();
    if (!sdk) {
        Debug::LogError("AppsFlyerObjectScript: there is no attribution SDK to start");
        return;
    }
    sdk->setIsDebug(isDebug);
    // Without getConversionData no receiver name is passed, so the SDK has no node to send
    // callbacks to. The debug flag is set beforehand and startSDK comes last.
    sdk->initSDK(devKey, getConversionData ? std::optional<std::string>(node()->name()) : std::nullopt);
    sdk->startSDK();
}
