#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The parameters of one analytics event, in the order they were added.
using AttributionParameters = std::vector<std::pair<std::string, std::string>>;

// The attribution-analytics SDK as the app uses it. A phone build puts the
// vendor SDK behind this interface; the desktop writes events to a spool file
// (platform/host/SpoolAttributionSdk.h); tests record.
class AttributionSdk {
public:
    virtual ~AttributionSdk() = default;

    virtual void setIsDebug(bool isDebug) = 0;
    // `callbackReceiver` names the node whose messages receive the attribution
    // callbacks; none when the app does not want them.
    virtual void initSDK(const std::string& devKey, const std::optional<std::string>& callbackReceiver) = 0;
    virtual void startSDK() = 0;
    virtual void setCustomerUserId(const std::string& id) = 0;
    virtual void sendEvent(const std::string& eventName, const AttributionParameters& parameters) = 0;
    // The SDK's own log, with a tag.
    virtual void AFLog(const std::string& tag, const std::string& message) = 0;

    // The SDK the app runs with, or null when there is none. The owner sets it
    // and clears it before the SDK goes away.
    static AttributionSdk* instance();
    static void setCurrent(AttributionSdk* sdk);
};

// The parameters as one JSON object of texts, in their order.
nlohmann::ordered_json attributionParametersJson(const AttributionParameters& parameters);
