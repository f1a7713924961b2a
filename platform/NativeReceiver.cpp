/*
 * Turns the host's text messages into app state and purchase results. Awake ties each message name
 * to one handler, so the receiver has to exist before the host sends anything. The device message
 * is parsed and copied into IGlobal and PhoneInfo, which the rest of the app reads. Purchase
 * messages first tell PayManager that the store has answered; a success record then goes to
 * PayManager for checking, while a failure text goes to the shop's callback or the default one.
 */
#include "platform/NativeReceiver.h"

#include "core/IGlobal.h"
#include "core/PhoneInfo.h"
#include "engine/core/Log.h"
#include "platform/PayManager.h"
#include "platform/StoreSignature.h"
#include "ui/framework/UIAlert.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// Texts of different length never match, because std::equal is given both ends: "UUID" matches
// "uuid", "uuids" does not. The casts are needed because std::tolower is undefined for negative
// char values.
bool sameKey(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

void readInt(const std::string& key, const Json& value, int32_t& field) {
    if (value.is_number_integer() && value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
        value.get<int64_t>() <= std::numeric_limits<int32_t>::max()) {
        field = static_cast<int32_t>(value.get<int64_t>());
        return;
    }
    Debug::LogError("device: \"" + key + "\" is not a 32-bit integer: " + value.dump());
}

// A JSON null stands for no text.
void readText(const std::string& key, const Json& value, std::optional<std::string>& field) {
    if (value.is_null()) {
        field.reset();
        return;
    }
    if (value.is_string()) {
        field = value.get<std::string>();
        return;
    }
    Debug::LogError("device: \"" + key + "\" is not a text: " + value.dump());
}

// Starting from the field's current text keeps it when the value has the wrong type; only a JSON
// null turns it into an empty text.
void readText(const std::string& key, const Json& value, std::string& field) {
    std::optional<std::string> text = field;
    readText(key, value, text);
    field = text.value_or("");
}

// Hands a purchase result to the shop's receiver, or to the default handling.
void deliverPayResult(int result, const std::string& text) {
    if (PayManager::payCallback) {
        PayManager::payCallback(result, text);
        return;
    }
    PayManager::defaultCallback(result, text);
}

} // namespace

void NativeReceiver::Init() {
    instance();
    Debug::Log("初始化 NativeReceiver");
}

void NativeReceiver::Awake() {
    const auto on = [this](const char* method, void (NativeReceiver::*handler)(const std::string&)) {
        // Both captures are copies, since the stored function runs long after Awake and its locals
        // are gone.
        registerMessage(method, [this, handler](const std::string& text) { (this->*handler)(text); });
    };
    on("device", &NativeReceiver::device);
    on("cdnIP", &NativeReceiver::cdnIP);
    on("notifySetting", &NativeReceiver::notifySetting);
    on("notifyUnfinishedOrder", &NativeReceiver::notifyUnfinishedOrder);
    on("GooglePayResult", &NativeReceiver::GooglePayResult);
    on("GooglePayFailed", &NativeReceiver::GooglePayFailed);
    on("GooglePayError", &NativeReceiver::GooglePayError);
    on("PayCloseOrder", &NativeReceiver::PayCloseOrder);
    on("GetPriceCurrency", &NativeReceiver::GetPriceCurrency);
}

std::optional<PhoneInfoData> NativeReceiver::parsePhoneInfo(const std::string& json) {
    // With exceptions off, malformed text gives a discarded value, which is not an object, so it
    // takes the same exit as a valid array or number.
    const Json parsed = Json::parse(json, nullptr, false);
    if (!parsed.is_object())
        return std::nullopt;
    PhoneInfoData record;
    // Unknown keys are skipped and absent ones keep the record's defaults. If two keys differ only
    // in case, the later one in the text wins.
    for (const auto& [key, value] : parsed.items()) {
        if (sameKey(key, "versionCode"))
            readInt(key, value, record.versionCode);
        else if (sameKey(key, "uuid"))
            readText(key, value, record.uuid);
        else if (sameKey(key, "countryCode"))
            readText(key, value, record.countryCode);
        else if (sameKey(key, "languageCode"))
            readText(key, value, record.languageCode);
        else if (sameKey(key, "pixelRatio"))
            readInt(key, value, record.pixelRatio);
        else if (sameKey(key, "platform"))
            readText(key, value, record.platform);
        else if (sameKey(key, "screenScale"))
            readInt(key, value, record.screenScale);
        else if (sameKey(key, "cdnIP"))
            readText(key, value, record.cdnIP);
        else if (sameKey(key, "keySign"))
            readText(key, value, record.keySign);
    }
    return record;
}

void NativeReceiver::device(const std::string& deviceJsonStr) {
    Debug::Log(deviceJsonStr);
    // The raw text is kept even when the parse below fails; the IGlobal fields and phoneInfoData
    // change only for a JSON object.
    PhoneInfo::phoneInfoJsonStr = deviceJsonStr;
    std::optional<PhoneInfoData> record = parsePhoneInfo(deviceJsonStr);
    if (!record) {
        Debug::LogError("device: the device record is not a JSON object");
        return;
    }
    IGlobal::uuid = record->uuid;
    IGlobal::countryCode = record->countryCode;
    IGlobal::languageCode = record->languageCode;
    IGlobal::versionCode = record->versionCode;
    IGlobal::keySign = record->keySign;
    Debug::Log(*IGlobal::keySign);
    // Replaces whatever platform the host sent, so the stored record differs here from the raw
    // text.
    record->platform = "ANDROID";
    PhoneInfo::phoneInfoData = std::move(record);
}

void NativeReceiver::cdnIP(const std::string& ip) {
    Debug::Log("获取到手机解析的CDN_IP是" + ip);
}

void NativeReceiver::notifySetting(const std::string& state) {
    Debug::Log("获取到手机通知状态是" + state);
    Debug::Log(state == "1" ? "系统通知状态为打开" : "系统通知状态为关闭");
}

void NativeReceiver::notifyUnfinishedOrder(const std::string&) {
    Debug::Log("通知处理未完成订单");
    // Must run before the store's old orders arrive: resultArrived refuses an order not issued in
    // this run unless redelivery has been announced.
    PayManager::storeRedelivers();
    UIAlert::ShowAlert("You have unfinished order,we will process it for you now.");
}

void NativeReceiver::GooglePayResult(const std::string& purchaseData) {
    // The record carries the receipt and its signature: the log names it by a
    // fingerprint, with the order and product it claims.
    const std::optional<PayManager::PurchaseRecord> record = PayManager::readPurchaseRecord(purchaseData);
    Debug::Log("谷歌充值成功purchaseData=fingerprint " + StoreSignature::fingerprint(purchaseData) +
               (record ? ",订单号=" + record->orderNumber + ",道具=" + record->productId : std::string()));
    // A readable record ends the pending state only if it names the current order; an unreadable
    // one passes none, which ends it regardless. The record itself is not judged until
    // resultArrived.
    PayManager::storeAnswered(record ? std::optional<std::string_view>(record->orderNumber)
                                     : std::optional<std::string_view>());
    PayManager::resultArrived(purchaseData);
}

void NativeReceiver::GooglePayFailed(const std::string& responseCode) {
    Debug::Log("谷歌充值失败 responseCode = " + responseCode);
    // A failure message names no order, so it ends whichever purchase is pending. The result 1
    // below marks the text as a message to show, not a purchase record.
    PayManager::storeAnswered(std::nullopt);
    deliverPayResult(1, "Purchase failed,responseCode=" + responseCode);
}

void NativeReceiver::GooglePayError(const std::string&) {
    Debug::Log("谷歌充值失败");
    PayManager::storeAnswered(std::nullopt);
    deliverPayResult(1, "Purchase error!");
}

void NativeReceiver::PayCloseOrder(const std::string& purchaseData) {
    Debug::Log("充值:PayCloseOrder purchaseData =fingerprint " + StoreSignature::fingerprint(purchaseData));
}

void NativeReceiver::GetPriceCurrency(const std::string&) {}
