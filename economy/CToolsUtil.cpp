#include "economy/CToolsUtil.h"

#include "engine/core/Log.h"
#include "engine/device/UrlOpener.h"

#include <fmt/format.h>

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Percent-encodes every byte but the unreserved characters and `keep`.
std::string escape(std::string_view text, std::string_view keep) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte) || keep.find(c) != std::string_view::npos) {
            escaped += c;
        } else {
            escaped += fmt::format("%{:02X}", byte);
        }
    }
    return escaped;
}

std::string mailtoUri(std::string_view toMail, std::string_view subject, std::string_view content) {
    // An address keeps its "@" (and "," between several addresses); the query
    // values keep nothing that could end them.
    return fmt::format("mailto:{}?subject={}&body={}", escape(toMail, "@,"), escape(subject, ""),
                       escape(content, ""));
}

} // namespace

std::string CToolsUtil::GetTimeStr4(int64_t time) {
    if (time <= 0) {
        return "00:00:00";
    }
    return fmt::format("{:02}:{:02}:{:02}", time / 3600 % 24, time / 60 % 60, time % 60);
}

Color CToolsUtil::parseColorWithoutAlpha(uint32_t v) {
    const auto channel = [v](int shift) { return static_cast<float>((v >> shift) & 255) / 255.0f; };
    return Color(channel(16), channel(8), channel(0), 1.0f);
}

void CToolsUtil::GotoEmail(std::string_view toMail, std::string_view subject, std::string_view content,
                           std::function<void()> onFailed) {
    const std::string uri = mailtoUri(toMail, subject, content);
    Debug::Log(fmt::format("Tomail: {}", uri));
    // The opener logs a refusal or a failure to start itself.
    (void)UrlOpener::open(uri, std::move(onFailed));
}
