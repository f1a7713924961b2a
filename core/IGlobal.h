#pragma once

#include "core/BuildSettings.h"

#include <cstdint>
#include <optional>
#include <string>

// Build constants and the values the device reports. The constants come from
// the build settings (core/BuildSettings.cmake); the device values are filled
// by the "device" message of the host.
class IGlobal {
public:
    static inline const std::string APPSFLYER_DEV_KEY = BuildSettings::appsflyerDevKey;
    static inline const std::string APPSFLYER_ANDRIOD_ID = BuildSettings::appsflyerAndroidId;
    static inline const std::string APPSFLYER_IOS_ID = BuildSettings::appsflyerIosId;
    static inline const int32_t freeTicketPerDay = 8;

    // The installation identifier that start-up waits for.
    static inline std::optional<std::string> uuid;
    static inline std::optional<std::string> countryCode;
    static inline std::optional<std::string> languageCode;
    static inline int32_t versionCode = 0;
    static inline std::optional<std::string> keySign;

    // The build variant; 2 filters the log to errors at start-up. Writable so
    // that tests can run the other variants.
    static inline int32_t projectType = BuildSettings::projectType;
    static inline const std::string appVer = BuildSettings::appVer;
};
