#include "platform/PayManager.h"

#include "core/CatalogueRows.h"
#include "engine/core/Log.h"
#include "engine/res/Resources.h"
#include "platform/Native.h"

#include <algorithm>
#include <nlohmann/json.hpp>

std::vector<std::shared_ptr<ShopItem>> PayManager::readShopItems(std::optional<std::string_view> text,
                                                                 std::string_view file) {
    std::vector<std::shared_ptr<ShopItem>> read;
    for (const CTools::Row& row : readCatalogueRows(text, "[items]", file)) {
        auto item = std::make_shared<ShopItem>();
        item->id = CTools::str2int(row[0]);
        item->itemAmount = CTools::str2int(row[4]);
        item->itemId = row[5];
        item->priceStr = row[6];
        read.push_back(std::move(item));
    }
    return read;
}

void PayManager::LoadPurchaseConfig() {
    shopItemList = readShopItems(Resources::loadText(configPath), configPath);
    for (const auto& item : shopItemList) {
        Debug::Log("shopItem.itemId=" + item->itemId);
        Debug::Log("shopItem.itemAmount=" + std::to_string(item->itemAmount));
        Debug::Log("shopItem.priceStr=" + item->priceStr);
    }
    InitSkuList();
}

void PayManager::InitSkuList() {
    std::vector<std::string> skus;
    for (const auto& item : shopItemList)
        skus.push_back(item->itemId);
    Debug::Log("InitSkuList:" +
               nlohmann::json(skus).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    Native::CallNative("InitSku", {skus, nullptr});
}

std::shared_ptr<ShopItem> PayManager::getShopItemById(int32_t id) {
    const auto found = std::ranges::find_if(shopItemList, [id](const auto& item) { return item->id == id; });
    return found == shopItemList.end() ? nullptr : *found;
}

std::shared_ptr<ShopItem> PayManager::getShopItemByItemId(std::string_view itemId) {
    const auto found =
        std::ranges::find_if(shopItemList, [itemId](const auto& item) { return item->itemId == itemId; });
    return found == shopItemList.end() ? nullptr : *found;
}
