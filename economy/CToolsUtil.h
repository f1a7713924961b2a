#pragma once

#include "engine/ui/Geometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The toolbox's helpers for screens: countdown text, theme colours and
// pre-filled support e-mails.
class CToolsUtil {
public:
    // "hh:mm:ss" for a number of seconds; hours wrap at 24, and a count of zero
    // or less gives "00:00:00".
    static std::string GetTimeStr4(int64_t time);
    // The opaque colour of 0xRRGGBB; the top byte is ignored.
    static Color parseColorWithoutAlpha(uint32_t v);
    // Opens the mail application with a new message: hands the URL opener
    // "mailto:<to>?subject=<subject>&body=<content>" with every part
    // percent-encoded, so that no part can add fields to the others.
    // `onFailed` runs when no mail program could take the message.
    static void GotoEmail(std::string_view toMail, std::string_view subject, std::string_view content,
                          std::function<void()> onFailed = {});
};
