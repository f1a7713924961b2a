#pragma once

#include "core/ShopItem.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The price list and the app's side of buying ticket packs.
class PayManager {
public:
    // Result receiver: 0 and the purchase record on success, 1 and a message on failure.
    using PayCallback = std::function<void(int result, const std::string& text)>;

    // Set while the shop is open, and by every purchase started.
    static inline PayCallback payCallback;
    // Order number of the last purchase started.
    static inline std::string orderNumber;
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

    // The items of a price-list text, in file order. `file` names the text in error lines.
    static std::vector<std::shared_ptr<ShopItem>> readShopItems(std::optional<std::string_view> text,
                                                                std::string_view file);

    static constexpr std::string_view configPath = "config/recharge";
};
