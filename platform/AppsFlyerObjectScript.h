#pragma once

#include "engine/core/Component.h"

#include <string>

// Placed in a scene: starts the attribution SDK on its first frame and logs the
// attribution callbacks that the SDK sends to its node by name.
class AppsFlyerObjectScript : public Component {
public:
    std::string devKey;
    std::string andriodAppID;
    std::string appleAppID;
    bool isDebug = true;
    // When set, the SDK sends its attribution callbacks to this node.
    bool getConversionData = false;

    AppsFlyerObjectScript();

    void onConversionDataSuccess(const std::string& conversionData);
    void onConversionDataFail(const std::string& error);
    void onAppOpenAttribution(const std::string& attributionData);
    void onAppOpenAttributionFailure(const std::string& error);

protected:
    void Awake() override;
    void Start() override;
};
