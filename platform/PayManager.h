#pragma once

#include "core/BuildSettings.h"
#include "core/ShopItem.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The price list and the app's side of buying ticket packs: a purchase goes to
// the host's store with an order number of our own, and a paid purchase comes
// back as a record whose receipt carries the store's signature. Each verified
// result is confirmed by the user on its own, in arrival order, then credited;
// only a credit that reached the disk is reported and consumed. A result that
// cannot be credited stays with the store and holds back none behind it.
class PayManager {
public:
    // The pieces of a purchase record that the app reads. The record is the
    // host's fields joined by "_###_": host, receipt, signature, order number,
    // product identifier, and anything further.
    struct PurchaseRecord {
        std::string receipt;
        std::string signature;
        std::string orderNumber;
        std::string productId;
    };
    static constexpr std::string_view recordSeparator = "_###_";
    // Shown when a paid purchase cannot be credited; the order is kept by the
    // store and comes back later.
    static constexpr std::string_view notCreditedMessage =
        "Purchase could not be credited,we will process it later.";
    // Shown when the credit of a paid purchase could not be saved; the order
    // stays with the store and is credited once the app can save.
    static constexpr std::string_view notSavedMessage =
        "Your purchase is safe, but its tickets could not be saved on this phone. They will be added as soon "
        "as the app can save again; freeing some storage space helps.";

    // The store's public key (Base64 of its 32 Ed25519 bytes) that every
    // receipt must be signed with; nothing is credited without it. A build
    // has it as a setting (VELNOR_STORE_PUBLIC_KEY); the desktop host hands
    // over its sandbox store's key at start instead.
    static inline std::string storePublicKey = BuildSettings::storePublicKey;

    // What a record whose receipt carries the store's signature says: the
    // order number and product identifier of the signed receipt.
    struct VerifiedPurchase {
        std::string orderNumber;
        std::string productId;
    };
    // How a credit ended.
    enum class Credit {
        // Credited now, on disk, reported and consumed.
        Credited,
        // Credited before: only consumed.
        AlreadyCredited,
        // The write did not reach the disk: taken back, kept with the store,
        // tried again after the next write that does.
        NotSaved,
        // Not verified, or not creditable: nothing changed, not consumed.
        Refused,
    };

    // Result receiver: 0 and the purchase record on success, 1 and a message on failure.
    using PayCallback = std::function<void(int result, const std::string& text)>;

    // Set while the shop is open, and by every purchase started.
    static inline PayCallback payCallback;
    // Order number of the last purchase started.
    static inline std::string orderNumber;
    // True from a purchase's start until the store answers it.
    static inline bool purchasePending = false;
    // The price-list item last chosen in the shop.
    static inline std::shared_ptr<ShopItem> currentShopItem;
    // The price list in file order; filled once at start-up.
    static inline std::vector<std::shared_ptr<ShopItem>> shopItemList;

    // Reads the price-list resource into `shopItemList`, then registers the
    // products with the store (InitSkuList), also when the list is empty.
    static void LoadPurchaseConfig();
    // Hands the product identifiers, in list order, to the host's store ("InitSku").
    static void InitSkuList();

    // The first item of the list with this id, or null.
    static std::shared_ptr<ShopItem> getShopItemById(int32_t id);
    // The first item of the list with exactly this product identifier, or null.
    static std::shared_ptr<ShopItem> getShopItemByItemId(std::string_view itemId);

    // Makes `callback` the result receiver, shows the wait overlay and asks
    // the store to sell the item ("GooglePay" with its product identifier and
    // a new order number).
    static void Purchase(std::shared_ptr<ShopItem> shopItem, PayCallback callback);
    // The default handling of a result: a failure's message in an alert; a
    // purchase record credited (creditRecord).
    static void defaultCallback(int result, const std::string& purchaseData);
    // Credits a verified record by its signed product, in one write with its
    // order number; once that is on disk, reports it and consumes it. A record
    // the price list cannot credit is announced in an alert, a credit that
    // could not be saved too; neither is consumed. An order credited before is
    // consumed without a second credit.
    static Credit creditRecord(const std::string& purchaseData);

    // "GooglePayResult": a verified record of an order this app issued in this
    // run, or that the store delivers again, waits for the user's
    // confirmation of its own success alert, once per order number, and then
    // goes to the result receiver (or the default handling). Any other record
    // is refused with an error line; an order credited before is consumed at once.
    static void resultArrived(const std::string& purchaseData);
    // "notifyUnfinishedOrder": the results that follow deliver again orders of
    // earlier runs, until the next purchase starts.
    static void storeRedelivers();

    // The record's pieces; none when it has fewer than five pieces or no
    // order number.
    static std::optional<PurchaseRecord> readPurchaseRecord(std::string_view purchaseData);
    // The signed receipt's order and product, when the record's signature is
    // the store's and its pieces name the same order and product; otherwise
    // none, with an error line that names the record by a fingerprint only.
    static std::optional<VerifiedPurchase> verifyRecord(std::string_view purchaseData);
    // Forgets the orders of this run: those issued, awaiting confirmation and
    // waiting for the disk.
    static void resetOrders();
    // The store answered: a failure (no order number), or a record for this
    // order number. Only an answer to the purchase started last ends the wait.
    static void storeAnswered(std::optional<std::string_view> orderNumber);

    // The items of a price-list text, in file order. `file` names the text in error lines.
    static std::vector<std::shared_ptr<ShopItem>> readShopItems(std::optional<std::string_view> text,
                                                                std::string_view file);

    static constexpr std::string_view configPath = "config/recharge";

private:
    static std::string newOrderNumber();
    static void confirmed(const std::string& purchaseData);
    static void waitForDisk(const std::string& purchaseData);

    // Order numbers issued in this run.
    static inline std::vector<std::string> s_issued;
    // True from "notifyUnfinishedOrder" until the next purchase starts.
    static inline bool s_redelivering = false;
    // Orders whose success alert waits for the user, in arrival order.
    static inline std::vector<std::string> s_awaitingConfirmation;
    // Records whose credit could not be saved, in arrival order.
    static inline std::vector<std::string> s_waitingForDisk;
};
