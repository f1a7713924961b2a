/*
 * Walks the text one sequence at a time: the lead byte fixes the length and the range of the
 * second byte, and later bytes must lie in 0x80 to 0xBF. The first fault ends the check, and empty
 * text is valid.
 */
#include "engine/device/Utf8.h"

#include <cstddef>

bool isValidUtf8(std::string_view text) {
    size_t index = 0;
    while (index < text.size()) {
        const auto lead = static_cast<unsigned char>(text[index]);
        if (lead < 0x80) {
            ++index;
            continue;
        }
        // The range of the second byte is narrowed for the leads that could
        // otherwise spell an overlong form, a surrogate or a code point past U+10FFFF.
        size_t length = 0;
        unsigned char secondLow = 0x80;
        unsigned char secondHigh = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            secondLow = lead == 0xE0 ? 0xA0 : 0x80;
            // ED A0 80 would spell the surrogate U+D800, so after ED the second byte stops at 9F.
            secondHigh = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            secondLow = lead == 0xF0 ? 0x90 : 0x80;
            secondHigh = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // Keeps the reads below in bounds: E2 82 at the end has two bytes left of three and fails.
        if (text.size() - index < length) {
            return false;
        }
        for (size_t offset = 1; offset < length; ++offset) {
            const auto byte = static_cast<unsigned char>(text[index + offset]);
            const unsigned char low = offset == 1 ? secondLow : 0x80;
            const unsigned char high = offset == 1 ? secondHigh : 0xBF;
            if (byte < low || byte > high) {
                return false;
            }
        }
        index += length;
    }
    return true;
}
