#pragma once

#include "engine/device/HostActivity.h"
#include "platform/host/HostState.h"
#include "platform/host/StoreKey.h"
#include "platform/host/StoreMode.h"
#include "platform/host/StoreSheet.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The store billing of the phone, played on the desktop. "InitSku" registers
// the products; "GooglePay" sells a registered one through the store's sheet
// (or at once, as StoreMode says) and answers "GooglePayResult" with a signed
// purchase record, or "GooglePayFailed" with a billing code, or
// "GooglePayError". Sold orders stay in the host state until
// "consumeInventory" removes them; "QueryOrder" delivers those left again.
// Every receipt's signature is checked before the purchase is reported. The
// signing key is never made anew while orders signed by an earlier one wait:
// the store then keeps them aside and sells nothing ("GooglePayFailed" 3).
class SandboxStore {
public:
    // Billing codes of the answers.
    static constexpr const char* userCanceled = "1";
    // Also the answer while the store's signing key cannot be read.
    static constexpr const char* billingUnavailable = "3";
    static constexpr const char* itemUnavailable = "4";
    static constexpr const char* itemAlreadyOwned = "7";

    // What the store knows of a product beyond its identifier.
    using Product = StoreSheet::Product;
    // Sends a message to the app's receiver.
    using Answer = std::function<void(const std::string& method, const std::string& text)>;

    SandboxStore(HostState& state, StoreMode mode, std::vector<Product> products, Answer answer);

    static bool isStoreMethod(std::string_view method);
    void call(const std::string& method, const HostArgs& args);

    // The sheet while a purchase waits for the user.
    const StoreSheet* sheet() const { return m_sheet.get(); }
    // The purchase record of a stored order, when its receipt is the store's own.
    std::optional<std::string> recordOf(const StoreOrder& order);
    // The public key the app checks receipts with (StoreKey::publicKey). The
    // key is read, or made when no order waits for an earlier one, at the
    // first use; empty while it cannot be read.
    std::string publicKey();

private:
    void InitSku(const HostArgs& args);
    void GooglePay(const std::string& productId, const std::string& orderNumber);
    void consumeInventory(const std::string& orderNumber);
    void QueryOrder();

    void buy(const std::string& productId, const std::string& orderNumber);
    void fail(const std::string& code);
    // The signing key; null, with the store's orders kept aside, when it
    // cannot be read or is not the one that signed the orders kept.
    const StoreKey* key();
    const StoreKey* refuseKey(const std::string& reason);
    Product productOf(const std::string& productId) const;

    HostState& m_state;
    StoreMode m_mode;
    std::vector<Product> m_products;
    Answer m_answer;
    std::set<std::string> m_registered;
    std::unique_ptr<StoreSheet> m_sheet;
    std::optional<StoreKey> m_key;
    bool m_keyRefused = false;
};
