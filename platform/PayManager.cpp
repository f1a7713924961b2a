#include "platform/PayManager.h"

#include "core/CatalogueRows.h"
#include "core/IGlobal.h"
#include "economy/LocalSaveManager.h"
#include "economy/TimeUtil.h"
#include "economy/UserData.h"
#include "engine/core/Log.h"
#include "engine/res/Resources.h"
#include "platform/AppflyerManager.h"
#include "platform/Native.h"
#include "platform/NativeSender.h"
#include "ui/framework/UIAlert.h"
#include "ui/framework/WaitManager.h"

#include <algorithm>
#include <charconv>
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
    const auto found = std::find_if(shopItemList.begin(), shopItemList.end(),
                                    [id](const auto& item) { return item->id == id; });
    return found == shopItemList.end() ? nullptr : *found;
}

std::shared_ptr<ShopItem> PayManager::getShopItemByItemId(std::string_view itemId) {
    const auto found = std::find_if(shopItemList.begin(), shopItemList.end(),
                                    [itemId](const auto& item) { return item->itemId == itemId; });
    return found == shopItemList.end() ? nullptr : *found;
}

// The installation and the second of the purchase. Two purchases in one second
// (or one just before a restart) would share a number, and the second would be
// taken for one already credited: the number moves on to a second not yet used.
std::string PayManager::newOrderNumber() {
    const std::string prefix = IGlobal::uuid.value_or("") + "_";
    int64_t stamp = TimeUtil::GetTimeStamp();
    if (orderNumber.starts_with(prefix)) {
        int64_t last = 0;
        const std::string_view digits = std::string_view(orderNumber).substr(prefix.size());
        if (std::from_chars(digits.data(), digits.data() + digits.size(), last).ec == std::errc{} &&
            last >= stamp)
            stamp = last + 1;
    }
    while (LocalSaveManager::isOrderCredited(prefix + std::to_string(stamp)))
        ++stamp;
    return prefix + std::to_string(stamp);
}

void PayManager::Purchase(std::shared_ptr<ShopItem> shopItem, PayCallback callback) {
    if (!shopItem) {
        Debug::LogError("PayManager.Purchase: there is no item to buy");
        return;
    }
    payCallback = std::move(callback);
    orderNumber = newOrderNumber();
    Debug::Log("购买订单号=" + orderNumber);
    purchasePending = true;
    WaitManager::StartWait();
    Native::CallNative("GooglePay", {shopItem->itemId, orderNumber});
}

void PayManager::storeAnswered(std::optional<std::string_view> answeredOrder) {
    if (!answeredOrder || *answeredOrder == orderNumber)
        purchasePending = false;
}

std::optional<PayManager::PurchaseRecord> PayManager::readPurchaseRecord(std::string_view purchaseData) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (pieces.size() < 5) {
        const size_t cut = purchaseData.find(recordSeparator, start);
        pieces.push_back(purchaseData.substr(start, cut == std::string_view::npos ? cut : cut - start));
        if (cut == std::string_view::npos)
            break;
        start = cut + recordSeparator.size();
    }
    if (pieces.size() < 5 || pieces[3].empty())
        return std::nullopt;
    // A fifth separator starts the sixth piece, which is not read.
    return PurchaseRecord{std::string(pieces[1]), std::string(pieces[2]), std::string(pieces[3]),
                          std::string(pieces[4])};
}

std::shared_ptr<ShopItem> PayManager::itemOfRecord(std::string_view purchaseData) {
    const std::optional<PurchaseRecord> record = readPurchaseRecord(purchaseData);
    return record ? getShopItemByItemId(record->productId) : nullptr;
}

void PayManager::defaultCallback(int result, const std::string& purchaseData) {
    WaitManager::EndWait();
    if (result != 0) {
        UIAlert::ShowAlert(purchaseData);
        return;
    }
    const std::optional<PurchaseRecord> record = readPurchaseRecord(purchaseData);
    if (!record) {
        Debug::LogError("PayManager: a purchase record without its five pieces was not credited: " +
                        purchaseData);
        UIAlert::ShowAlert(std::string(notCreditedMessage));
        return;
    }
    Debug::Log(record->receipt + ",签名=" + record->signature + ",订单号=" + record->orderNumber +
               ",道具=" + record->productId);
    const std::shared_ptr<ShopItem> item = getShopItemByItemId(record->productId);
    if (!item) {
        Debug::LogError("PayManager: order " + record->orderNumber + " names the product \"" +
                        record->productId + "\", which the price list does not have; it was not credited");
        UIAlert::ShowAlert(std::string(notCreditedMessage));
        return;
    }
    if (LocalSaveManager::isOrderCredited(record->orderNumber)) {
        Debug::LogWarning("PayManager: order " + record->orderNumber +
                          " was credited before; it is only consumed");
    } else {
        Debug::Log("可以开分,增加票" + std::to_string(item->itemAmount));
        AppflyerManager::BuyTicket(item->itemAmount, item->priceStr);
        UserData::addRechargeForOrder(item->itemAmount, record->orderNumber);
    }
    NativeSender::CloseOrder(record->orderNumber);
}
