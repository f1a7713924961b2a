#pragma once

#include "engine/device/DeviceResult.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// A purchase the sandbox store has sold and not yet consumed: the app's order
// number, the receipt as signed, and its signature (Base64).
struct StoreOrder {
    std::string orderNumber;
    std::string receipt;
    std::string signature;

    bool operator==(const StoreOrder&) const = default;
};

// What the desktop host keeps about its installation, in "host-state.json" in
// the data folder: the installation identifier, made once, and the sandbox
// store's unconsumed orders. A new data folder is a new installation. Every
// change rewrites the file durably before it returns.
class HostState {
public:
    static constexpr const char* fileName = "host-state.json";

    // Reads the state, or makes and stores a new one when the folder has none.
    // A damaged file is renamed aside, with an error line, and replaced.
    static DeviceResult<HostState> open(const std::filesystem::path& dataDir);

    const std::string& uuid() const { return m_uuid; }
    const std::filesystem::path& folder() const { return m_folder; }

    const std::vector<StoreOrder>& orders() const { return m_orders; }
    // The public key of the store's signing key (StoreKey::publicKey), kept
    // so that a key replaced while orders wait is told from the one that
    // signed them; empty before the first key.
    const std::string& storeKey() const { return m_storeKey; }
    // Leaves the state as it was when the file cannot be written.
    DeviceStatus setStoreKey(std::string publicKey);
    // Both leave the state as it was when the file cannot be written.
    DeviceStatus addOrder(StoreOrder order);
    // Removes the orders with this number; false when there was none.
    DeviceResult<bool> removeOrders(std::string_view orderNumber);

private:
    HostState(std::filesystem::path folder, std::string uuid, std::vector<StoreOrder> orders,
              std::string storeKey)
        : m_folder(std::move(folder))
        , m_uuid(std::move(uuid))
        , m_orders(std::move(orders))
        , m_storeKey(std::move(storeKey)) {}

    DeviceStatus write(const std::vector<StoreOrder>& orders, const std::string& storeKey) const;

    std::filesystem::path m_folder;
    std::string m_uuid;
    std::vector<StoreOrder> m_orders;
    std::string m_storeKey;
};

// A random (version 4) UUID in its 36-character lower-case form, from the
// cryptographic random source.
DeviceResult<std::string> makeUuidV4();

// True for the 36-character form of a version 4 UUID.
bool isUuidV4(std::string_view text);
