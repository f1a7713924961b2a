/*
 * Sells ticket packs through the host's store and guards against crediting an order twice. The
 * price list is loaded first, since it supplies the product names and ticket amounts. Purchase
 * issues an order number and calls the host; the answer enters through resultArrived, which checks
 * it and usually asks the user to confirm before passing it to payCallback or, without one,
 * defaultCallback. creditRecord verifies again, saves the credit, reports it and has the order
 * consumed. Static lists carry orders between these steps: issued, awaiting confirmation and
 * waiting for the disk.
 */
#include "platform/PayManager.h"

#include "core/CatalogueRows.h"
#include "core/IGlobal.h"
#include "economy/LocalSaveManager.h"
#include "economy/MoneyChange.h"
#include "economy/TimeUtil.h"
#include "economy/UserData.h"
#include "engine/core/Log.h"
#include "engine/res/Resources.h"
#include "platform/AppflyerManager.h"
#include "platform/Native.h"
#include "platform/NativeSender.h"
#include "platform/StoreSignature.h"
#include "ui/framework/UIAlert.h"
#include "ui/framework/WaitManager.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>
#include <utility>

namespace {

bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

} // namespace

std::vector<std::shared_ptr<ShopItem>> PayManager::readShopItems(std::optional<std::string_view> text,
                                                                 std::string_view file) {
    std::vector<std::shared_ptr<ShopItem>> read;
    // Columns 0, 4, 5 and 6 are used, so a row needs seven columns; the others are ignored.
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
    // Has to follow the assignment to shopItemList, from which the product list for the host is
    // built.
    InitSkuList();
}

void PayManager::InitSkuList() {
    std::vector<std::string> skus;
    for (const auto& item : shopItemList)
        skus.push_back(item->itemId);
    // The replace handler keeps a product name with invalid UTF-8 from making dump throw; the bad
    // bytes appear as replacement characters in the log only.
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
    // Covers numbers issued in this run, credited or not. If the last was prefix plus 100 and the
    // clock says 100, or was set back to 90, the next is 101. A number with another prefix cannot
    // collide and is ignored.
    if (orderNumber.starts_with(prefix)) {
        int64_t last = 0;
        const std::string_view digits = std::string_view(orderNumber).substr(prefix.size());
        if (std::from_chars(digits.data(), digits.data() + digits.size(), last).ec == std::errc{} &&
            last >= stamp)
            stamp = last + 1;
    }
    // Covers orders credited earlier, including before a restart, when orderNumber no longer holds
    // the last one.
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
    // Recorded before the host is called, because resultArrived accepts an order only if it is
    // listed here or the store has announced a redelivery. Starting a purchase also ends such an
    // announcement.
    s_issued.push_back(orderNumber);
    s_redelivering = false;
    Debug::Log("购买订单号=" + orderNumber);
    purchasePending = true;
    WaitManager::StartWait();
    Native::CallNative("GooglePay", {shopItem->itemId, orderNumber});
}

// An answer about another order, such as a redelivered one, leaves the current purchase pending;
// an answer without an order number ends it.
void PayManager::storeAnswered(std::optional<std::string_view> answeredOrder) {
    if (!answeredOrder || *answeredOrder == orderNumber)
        purchasePending = false;
}

std::optional<PayManager::PurchaseRecord> PayManager::readPurchaseRecord(std::string_view purchaseData) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    // Writing | for the separator, "a|b|c|d|e|f" yields a to e, and "a|b" yields two pieces and is
    // refused below. The first piece is not returned, and of the rest only the fourth must not be
    // empty.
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

// Returns the order and product read from the signed receipt, not those in the unsigned pieces
// around it, so callers should credit from this result.
std::optional<PayManager::VerifiedPurchase> PayManager::verifyRecord(std::string_view purchaseData) {
    const std::optional<PurchaseRecord> record = readPurchaseRecord(purchaseData);
    if (!record) {
        Debug::LogError("PayManager: a purchase record without its five pieces was refused (record " +
                        StoreSignature::fingerprint(purchaseData) + ")");
        return std::nullopt;
    }
    const auto refuse = [&](std::string_view why) -> std::optional<VerifiedPurchase> {
        Debug::LogError("PayManager: the purchase record of order " + record->orderNumber + " " +
                        std::string(why) + "; refused (receipt " +
                        StoreSignature::fingerprint(record->receipt) + ")");
        return std::nullopt;
    };
    if (!StoreSignature::verify(storePublicKey, record->receipt, record->signature))
        return refuse("does not carry the store's signature");
    const auto receipt = nlohmann::json::parse(record->receipt, nullptr, false);
    // Gives an empty text for a receipt that is no object, a missing key or a value that is not a
    // text, so the single emptiness test below covers them all.
    const auto text = [&](const char* key) {
        return receipt.is_object() && receipt.contains(key) && receipt[key].is_string()
                   ? receipt[key].get<std::string>()
                   : std::string();
    };
    VerifiedPurchase signedPurchase{text("developerPayload"), text("productId")};
    if (signedPurchase.orderNumber.empty() || signedPurchase.productId.empty())
        return refuse("has a signed receipt without its order number or product");
    // The two must agree because storeAnswered and confirmed work with the order number from the
    // unsigned piece, while crediting uses the signed one.
    if (signedPurchase.orderNumber != record->orderNumber || signedPurchase.productId != record->productId)
        return refuse("names another order or product than its signed receipt");
    return signedPurchase;
}

void PayManager::resetOrders() {
    s_issued.clear();
    s_redelivering = false;
    s_awaitingConfirmation.clear();
    s_waitingForDisk.clear();
}

void PayManager::storeRedelivers() {
    // Stays set for any number of redelivered orders, until the next Purchase or resetOrders.
    s_redelivering = true;
}

void PayManager::resultArrived(const std::string& purchaseData) {
    const std::optional<VerifiedPurchase> verified = verifyRecord(purchaseData);
    if (!verified)
        return;
    const std::string& order = verified->orderNumber;
    if (!s_redelivering && !contains(s_issued, order)) {
        Debug::LogError("PayManager: order " + order +
                        " was not issued by this app and not delivered again by the store; refused");
        return;
    }
    // The first list holds order numbers and the second whole records, hence the different search
    // values. Without this test a repeated delivery would open a second alert for the same order.
    if (contains(s_awaitingConfirmation, order) || contains(s_waitingForDisk, purchaseData)) {
        Debug::Log("PayManager: order " + order + " is being handled already");
        return;
    }
    // Nothing to confirm for these: an order credited before is consumed, a
    // product the price list lacks is announced, each without an alert of success.
    if (LocalSaveManager::isOrderCredited(order) || !getShopItemByItemId(verified->productId)) {
        creditRecord(purchaseData);
        return;
    }
    // The order awaits its alert for as long as the alert holds its action:
    // until it is confirmed, or dropped with the alert.
    s_awaitingConfirmation.push_back(order);
    // The alert's action holds this pointer without reading it: when the last copy goes, the
    // deleter removes the order from the list. An alert dropped unconfirmed thus frees its order
    // for a later delivery; after a confirmation the erase finds nothing.
    const auto awaiting =
        std::shared_ptr<const std::string>(new std::string(order), [](const std::string* o) {
            std::erase(s_awaitingConfirmation, *o);
            delete o;
        });
    // The record is handed over only when the user confirms its own alert, to
    // whoever receives results then.
    UIAlert::ShowAlert("Purchase successfully!", false,
                       [purchaseData, awaiting] { confirmed(purchaseData); });
}

void PayManager::confirmed(const std::string& purchaseData) {
    if (const std::optional<PurchaseRecord> record = readPurchaseRecord(purchaseData))
        std::erase(s_awaitingConfirmation, record->orderNumber);
    if (payCallback)
        payCallback(0, purchaseData);
    else
        defaultCallback(0, purchaseData);
}

// The second argument is a purchase record when the result is 0 and a message for the user
// otherwise. The wait begun by Purchase ends in both cases.
void PayManager::defaultCallback(int result, const std::string& purchaseData) {
    WaitManager::EndWait();
    if (result != 0) {
        UIAlert::ShowAlert(purchaseData);
        return;
    }
    creditRecord(purchaseData);
}

PayManager::Credit PayManager::creditRecord(const std::string& purchaseData) {
    const std::optional<VerifiedPurchase> verified = verifyRecord(purchaseData);
    if (!verified)
        return Credit::Refused;
    // Reading it cannot fail here, as verifyRecord has just read the same text successfully.
    const std::optional<PurchaseRecord> record = readPurchaseRecord(purchaseData);
    Debug::Log("收据=" + StoreSignature::fingerprint(record->receipt) +
               ",签名=" + StoreSignature::fingerprint(record->signature) + ",订单号=" + record->orderNumber +
               ",道具=" + record->productId);
    const std::shared_ptr<ShopItem> item = getShopItemByItemId(verified->productId);
    if (!item) {
        Debug::LogError("PayManager: order " + verified->orderNumber + " names the product \"" +
                        verified->productId + "\", which the price list does not have; it was not credited");
        UIAlert::ShowAlert(std::string(notCreditedMessage));
        return Credit::Refused;
    }
    // Reached, for example, when the app stopped after saving the credit but before the order was
    // consumed: the store delivers it again, and it must be closed without adding tickets.
    if (LocalSaveManager::isOrderCredited(verified->orderNumber)) {
        Debug::LogWarning("PayManager: order " + verified->orderNumber +
                          " was credited before; it is only consumed");
        NativeSender::CloseOrder(verified->orderNumber);
        return Credit::AlreadyCredited;
    }
    // The report carries the balances from before the purchase, and goes out
    // only once the credit is on disk.
    const AttributionParameters report =
        AppflyerManager::buyTicketParameters(item->itemAmount, item->priceStr);
    // Opened before the balance changes so that commit covers the recharge. If commit fails, the
    // order is neither reported nor consumed, and the record is queued for another try.
    MoneyChange credit(MoneyChange::Tell::No);
    const bool added = UserData::addRechargeForOrder(item->itemAmount, verified->orderNumber);
    if (!credit.commit()) {
        waitForDisk(purchaseData);
        return Credit::NotSaved;
    }
    if (!added) {
        UIAlert::ShowAlert(std::string(notCreditedMessage));
        return Credit::Refused;
    }
    Debug::Log("可以开分,增加票" + std::to_string(item->itemAmount));
    AppflyerManager::SendEvent("buy_ticket", report);
    // Comes after the commit because a consumed order is not delivered again: a stop before this
    // line leaves the store able to redeliver it.
    NativeSender::CloseOrder(verified->orderNumber);
    return Credit::Credited;
}

void PayManager::waitForDisk(const std::string& purchaseData) {
    Debug::LogError(
        "PayManager: the credit of a purchase could not be saved; the order stays with the store");
    UIAlert::ShowAlert(std::string(notSavedMessage));
    if (contains(s_waitingForDisk, purchaseData))
        return;
    s_waitingForDisk.push_back(purchaseData);
    // Only the first record in the queue registers a retry, and that one retry handles all that
    // joined later.
    if (s_waitingForDisk.size() == 1)
        LocalSaveManager::retryWhenStored([] {
            // The queue is emptied before the loop because creditRecord may fail again and append
            // to it, which would invalidate the iteration. The first such append finds the queue
            // empty and registers a new retry.
            for (const std::string& waiting : std::exchange(s_waitingForDisk, {}))
                creditRecord(waiting);
        });
}
