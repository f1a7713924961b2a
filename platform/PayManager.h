#pragma once

#include "core/ShopItem.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The price list and the app's side of buying ticket packs: a purchase goes to
// the host's store with an order number of our own, and a paid purchase comes
// back as a record that is reported, credited and then consumed.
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
    // purchase record reported, credited by its product identifier and
    // consumed. A record that cannot be credited is announced in an alert,
    // logged as an error and not consumed; an order credited before is
    // consumed without a second credit.
    static void defaultCallback(int result, const std::string& purchaseData);

    // The record's pieces; none when it has fewer than five pieces or no
    // order number.
    static std::optional<PurchaseRecord> readPurchaseRecord(std::string_view purchaseData);
    // The price-list item the record credits; null when the record cannot be
    // read or names a product the list does not have.
    static std::shared_ptr<ShopItem> itemOfRecord(std::string_view purchaseData);
    // The store answered: a failure (no order number), or a record for this
    // order number. Only an answer to the purchase started last ends the wait.
    static void storeAnswered(std::optional<std::string_view> orderNumber);

    // The items of a price-list text, in file order. `file` names the text in error lines.
    static std::vector<std::shared_ptr<ShopItem>> readShopItems(std::optional<std::string_view> text,
                                                                std::string_view file);

    static constexpr std::string_view configPath = "config/recharge";

private:
    static std::string newOrderNumber();
};
