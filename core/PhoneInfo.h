#pragma once

#include "core/PhoneInfoData.h"

#include <optional>
#include <string>

// The device record as the host sent it. Both fields are empty until the first
// "device" message; a message that is not JSON sets only the raw text.
class PhoneInfo {
public:
    static inline std::string phoneInfoJsonStr;
    static inline std::optional<PhoneInfoData> phoneInfoData;
};
