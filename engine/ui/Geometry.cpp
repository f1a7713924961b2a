/*
 * Converts colours between hex text and float channels, one byte per channel, so writing a colour
 * as text rounds each channel to a multiple of 1/255.
 */
#include "engine/ui/Geometry.h"

#include "engine/core/HexDigit.h"
#include "engine/core/Log.h"

#include <cmath>
#include <cstdio>

namespace {
int toByte(float channel) {
    const float clamped = channel < 0 ? 0 : (channel > 1 ? 1 : channel);
    return static_cast<int>(std::lround(clamped * 255));
}
} // namespace

Color Color::fromHex(std::string_view hex) {
    const std::string_view digits = !hex.empty() && hex.front() == '#' ? hex.substr(1) : hex;
    // Alpha starts at 1, so six digits give an opaque colour.
    float channels[4] = {1, 1, 1, 1};
    bool valid = digits.size() == 6 || digits.size() == 8;
    for (size_t i = 0; valid && i < digits.size(); i += 2) {
        const int high = hexDigit(digits[i]);
        const int low = hexDigit(digits[i + 1]);
        valid = high >= 0 && low >= 0;
        if (valid)
            channels[i / 2] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    if (!valid) {
        Debug::LogError("Invalid colour \"" + std::string(hex) + "\"; expected #RRGGBB or #RRGGBBAA");
        return white();
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

std::string Color::toHex() const {
    // Room for '#', eight digits and the terminator.
    char text[10];
    // Tested after rounding: an alpha of 0.999 becomes 255 and is left out.
    if (toByte(a) == 255)
        std::snprintf(text, sizeof text, "#%02X%02X%02X", toByte(r), toByte(g), toByte(b));
    else
        std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", toByte(r), toByte(g), toByte(b), toByte(a));
    return text;
}
