#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The device record the host sends as JSON; field names are its keys.
struct PhoneInfoData {
    int32_t versionCode = 0;
    std::optional<std::string> uuid;
    std::optional<std::string> countryCode;
    std::optional<std::string> languageCode;
    int32_t pixelRatio = 1;
    std::string platform;
    int32_t screenScale = 1;
    std::string cdnIP;
    std::string keySign;
};
