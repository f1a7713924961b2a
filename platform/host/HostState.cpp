/*
 * Loads the installation's identifier, store key and orders from one JSON file, and rewrites that
 * file whole for a change. Opening settles the identifier first: without a valid one the whole
 * content counts as damaged, while an unreadable order costs only itself. The changing methods
 * build the new content beside the current members, write it, and update memory only after the
 * write has succeeded. Just a brand-new state may live in memory without a file behind it.
 */
#include "platform/host/HostState.h"

#include "engine/core/Log.h"
#include "engine/device/DurableFile.h"
#include "platform/StoreSignature.h"

#include <array>
#include <chrono>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <openssl/rand.h>

namespace {

// Decides whether the stored content is usable at all, as nullopt makes open() treat it as
// damaged. The is_object test also catches text that is no JSON, since parsing without exceptions
// gives a discarded value.
std::optional<std::string> uuidIn(const nlohmann::json& json) {
    if (!json.is_object() || !json.contains("uuid") || !json["uuid"].is_string())
        return std::nullopt;
    std::string uuid = json["uuid"].get<std::string>();
    if (!isUuidV4(uuid))
        return std::nullopt;
    return uuid;
}

// The orders of the state; an entry that is not an order is dropped with an error line.
std::vector<StoreOrder> ordersIn(const nlohmann::json& json) {
    std::vector<StoreOrder> orders;
    const auto list = json.find("orders");
    if (list == json.end())
        return orders;
    if (!list->is_array()) {
        Debug::LogError("Desktop host: \"orders\" of the host state is not a list; it is ignored");
        return orders;
    }
    for (const auto& entry : *list) {
        const auto text = [&entry](const char* key) -> std::optional<std::string> {
            // The test with contains has to come before operator[], which is undefined for a
            // missing key on a const JSON object.
            if (!entry.is_object() || !entry.contains(key) || !entry[key].is_string())
                return std::nullopt;
            return entry[key].get<std::string>();
        };
        auto number = text("orderNumber");
        auto receipt = text("receipt");
        auto signature = text("signature");
        // All three fields are needed, as a receipt can be neither matched nor verified without
        // the others. A dropped entry also leaves the file at the next write, which stores only
        // what was loaded.
        if (!number || !receipt || !signature) {
            Debug::LogError("Desktop host: a stored order is not readable and is dropped (fingerprint " +
                            StoreSignature::fingerprint(entry.dump()) + ")");
            continue;
        }
        orders.push_back({std::move(*number), std::move(*receipt), std::move(*signature)});
    }
    return orders;
}

// Moves the file to a name ending in the seconds since 1970, which frees the usual name and keeps
// earlier damaged copies from other seconds. Failure is returned, not thrown, so open() can go on
// without a file.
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
    // The upper half of byte 6 is the version and the top two bits of byte 8 are the variant: 0xAB
    // becomes 0x4B, and 0xFF becomes 0xBF.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Dashes before these bytes give groups of 8, 4, 4, 4 and 12 digits, so they land at the
        // indexes 8, 13, 18 and 23 that isUuidV4 expects.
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
    // Index 14 is the first digit of byte 6 and index 19 that of byte 8, the two places makeUuidV4
    // fixes.
    return text[14] == '4' && std::string_view("89ab").find(text[19]) != std::string_view::npos;
}

DeviceResult<HostState> HostState::open(const std::filesystem::path& dataDir) {
    const std::filesystem::path file = dataDir / fileName;
    // A read error is passed on and not taken for a new installation, so the identifier is not
    // replaced because of it.
    auto stored = DurableFile::read(file);
    if (!stored.ok())
        return stored.error();
    if (stored.value()) {
        const nlohmann::json json = nlohmann::json::parse(*stored.value(), nullptr, false);
        if (std::optional<std::string> uuid = uuidIn(json))
            return HostState(dataDir, std::move(*uuid), ordersIn(json),
                             json.contains("storeKey") && json["storeKey"].is_string()
                                 ? json["storeKey"].get<std::string>()
                                 : std::string());
    }
    auto uuid = makeUuidV4();
    if (!uuid.ok())
        return uuid.error();
    HostState state(dataDir, std::move(uuid.value()), {}, {});
    // A folder that cannot be written still runs, as one installation for this run only.
    DeviceStatus kept = stored.value() ? keepAside(file) : DeviceStatus{};
    // Writes only once a damaged file has been moved away, because the write would otherwise
    // replace the content meant to be kept.
    if (kept.ok())
        kept = state.write({}, {});
    if (!kept.ok())
        Debug::LogError(fmt::format("HostState: cannot store a new installation identifier in {} ({}); it "
                                    "lasts for this run only",
                                    file.string(), kept.error().message));
    return state;
}

// Does not look for an equal order number: two such orders are both kept, and removeOrders takes
// both out together.
DeviceStatus HostState::addOrder(StoreOrder order) {
    std::vector<StoreOrder> orders = m_orders;
    orders.push_back(std::move(order));
    if (DeviceStatus written = write(orders, m_storeKey); !written.ok())
        return written;
    m_orders = std::move(orders);
    return {};
}

DeviceResult<bool> HostState::removeOrders(std::string_view orderNumber) {
    std::vector<StoreOrder> orders = m_orders;
    if (std::erase_if(
            orders, [orderNumber](const StoreOrder& order) { return order.orderNumber == orderNumber; }) == 0)
        return false;
    if (DeviceStatus written = write(orders, m_storeKey); !written.ok())
        return written.error();
    m_orders = std::move(orders);
    return true;
}

DeviceStatus HostState::setStoreKey(std::string publicKey) {
    if (DeviceStatus written = write(m_orders, publicKey); !written.ok())
        return written;
    m_storeKey = std::move(publicKey);
    return {};
}

// Takes the orders and key as arguments so that callers can store new values before they adopt
// them. Empty ones are left out of the file and load as empty again.
DeviceStatus HostState::write(const std::vector<StoreOrder>& orders, const std::string& storeKey) const {
    nlohmann::ordered_json json = {{"uuid", m_uuid}};
    if (!storeKey.empty())
        json["storeKey"] = storeKey;
    if (!orders.empty()) {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const StoreOrder& order : orders)
            list.push_back({{"orderNumber", order.orderNumber},
                            {"receipt", order.receipt},
                            {"signature", order.signature}});
        json["orders"] = std::move(list);
    }
    return DurableFile::replace(m_folder / fileName, json.dump(2) + "\n");
}
