#include "platform/host/HostState.h"

#include "engine/core/Log.h"
#include "engine/device/DurableFile.h"

#include <array>
#include <chrono>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <openssl/rand.h>

namespace {

std::optional<std::string> uuidIn(const std::string& stored) {
    const nlohmann::json json = nlohmann::json::parse(stored, nullptr, false);
    if (!json.is_object() || !json.contains("uuid") || !json["uuid"].is_string())
        return std::nullopt;
    std::string uuid = json["uuid"].get<std::string>();
    if (!isUuidV4(uuid))
        return std::nullopt;
    return uuid;
}

DeviceStatus keepAside(const std::filesystem::path& file) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    std::filesystem::path aside = file;
    aside += ".damaged-" + std::to_string(seconds.count());
    std::error_code error;
    std::filesystem::rename(file, aside, error);
    if (error)
        return DeviceError{"cannot rename " + file.string() + " aside: " + error.message()};
    Debug::LogError("Desktop host: " + file.string() + " is damaged; kept as " + aside.string() +
                    ", a new installation identifier is made");
    return {};
}

} // namespace

DeviceResult<std::string> makeUuidV4() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        return DeviceError{"the cryptographic random source failed"};
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

bool isUuidV4(std::string_view text) {
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return text[14] == '4' && std::string_view("89ab").find(text[19]) != std::string_view::npos;
}

DeviceResult<HostState> HostState::open(const std::filesystem::path& dataDir) {
    const std::filesystem::path file = dataDir / fileName;
    auto stored = DurableFile::read(file);
    if (!stored.ok())
        return stored.error();
    if (stored.value()) {
        if (std::optional<std::string> uuid = uuidIn(*stored.value()))
            return HostState(std::move(*uuid));
    }
    auto uuid = makeUuidV4();
    if (!uuid.ok())
        return uuid.error();
    // A folder that cannot be written still runs, as one installation for this run only.
    DeviceStatus kept = stored.value() ? keepAside(file) : DeviceStatus{};
    if (kept.ok())
        kept = DurableFile::replace(file, nlohmann::json{{"uuid", uuid.value()}}.dump(2) + "\n");
    if (!kept.ok())
        Debug::LogError(fmt::format("HostState: cannot store a new installation identifier in {} ({}); it "
                                    "lasts for this run only",
                                    file.string(), kept.error().message));
    return HostState(std::move(uuid.value()));
}
