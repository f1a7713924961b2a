/*
 * Plays a billing service for the app: call() picks the method by name, and results go back as
 * messages through m_answer. A purchase passes the refusals in GooglePay, then the configured mode
 * or the user's choice on the sheet leads to buy(), which signs a receipt, stores the order and
 * reports it. Stored orders block another sale of their product until they are consumed, and
 * QueryOrder reports them again after a restart. Selling and reporting both depend on key(), which
 * settles once per object whether there is a usable signing key.
 */
#include "platform/host/SandboxStore.h"

#include "economy/Base64.h"
#include "engine/core/Log.h"
#include "engine/device/Clock.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <openssl/rand.h>

namespace {

constexpr std::string_view kSeparator = "_###_";
constexpr const char* kHostField = "sandbox";

// A missing argument or one of another type reads as the empty string, so call() can pass
// arguments on without checking them.
std::string text(const HostArgs& args, size_t index) {
    if (index < args.size())
        if (const auto* value = std::get_if<std::string>(&args[index]))
            return *value;
    return {};
}

// Each byte gives one digit by its remainder, so 137 gives 7. When the random source fails the
// zeros stay, and the result still has the length asked for.
std::string randomDigits(size_t count) {
    std::string digits(count, '0');
    std::vector<unsigned char> bytes(count);
    if (RAND_bytes(bytes.data(), static_cast<int>(count)) == 1)
        for (size_t i = 0; i < count; ++i)
            digits[i] = static_cast<char>('0' + bytes[i] % 10);
    return digits;
}

// Gives two digits for each byte, so 24 bytes make 48 characters; the result is empty when the
// random source fails.
std::string randomHex(size_t byteCount) {
    std::vector<unsigned char> bytes(byteCount);
    if (RAND_bytes(bytes.data(), static_cast<int>(byteCount)) != 1)
        return {};
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += hex[b >> 4];
        out += hex[b & 0x0F];
    }
    return out;
}

} // namespace

// The state is held by reference and must outlive the store.
SandboxStore::SandboxStore(HostState& state, StoreMode mode, std::vector<Product> products, Answer answer)
    : m_state(state)
    , m_mode(std::move(mode))
    , m_products(std::move(products))
    , m_answer(std::move(answer)) {}

// These names must match the branches of call(), which only logs a method it does not know.
bool SandboxStore::isStoreMethod(std::string_view method) {
    return method == "InitSku" || method == "GooglePay" || method == "consumeInventory" ||
           method == "QueryOrder";
}

void SandboxStore::call(const std::string& method, const HostArgs& args) {
    Debug::Log("Sandbox store: \"" + method + "\" " + describeHostArgs(args));
    if (method == "InitSku")
        InitSku(args);
    else if (method == "GooglePay")
        GooglePay(text(args, 0), text(args, 1));
    else if (method == "consumeInventory")
        consumeInventory(text(args, 0));
    else if (method == "QueryOrder")
        QueryOrder();
}

void SandboxStore::InitSku(const HostArgs& args) {
    // The type is tested first because std::get throws when the argument holds something else.
    if (args.empty() || !std::holds_alternative<std::vector<std::string>>(args[0])) {
        Debug::LogError("Sandbox store: \"InitSku\" without a list of product identifiers");
        return;
    }
    // Products add up over several calls, and an identifier registered twice counts once.
    for (const std::string& id : std::get<std::vector<std::string>>(args[0]))
        m_registered.insert(id);
}

// Tests the refusals in a fixed order, and the first that applies gives the answer. In Sheet mode
// it returns without a message, and the answer follows when the user decides.
void SandboxStore::GooglePay(const std::string& productId, const std::string& orderNumber) {
    if (!m_registered.contains(productId)) {
        Debug::LogError("Sandbox store: \"" + productId + "\" is not a registered product");
        fail(itemUnavailable);
        return;
    }
    // Asked before the sheet can open, so the user is not offered a purchase that could not be
    // signed.
    if (!key()) {
        fail(billingUnavailable);
        return;
    }
    // Only the second purchase gets the error; the sheet already open stays as it is.
    if (m_sheet) {
        Debug::LogError("Sandbox store: a purchase is already waiting for the user");
        m_answer("GooglePayError", "");
        return;
    }
    // A stored order has no product field of its own, so the product is read from its receipt. A
    // receipt that does not parse matches no product.
    if (std::any_of(m_state.orders().begin(), m_state.orders().end(), [&](const StoreOrder& order) {
            const auto receipt = nlohmann::json::parse(order.receipt, nullptr, false);
            return receipt.is_object() && receipt.value("productId", "") == productId;
        })) {
        // The store sells a product again only once its last purchase is consumed.
        fail(itemAlreadyOwned);
        return;
    }
    switch (m_mode.answer) {
    case StoreMode::Answer::Buy:
        buy(productId, orderNumber);
        return;
    case StoreMode::Answer::Cancel:
        fail(userCanceled);
        return;
    case StoreMode::Answer::Fail:
        fail(m_mode.failCode);
        return;
    case StoreMode::Answer::Error:
        m_answer("GooglePayError", "");
        return;
    case StoreMode::Answer::Sheet:
        m_sheet = std::make_unique<StoreSheet>(
            productOf(productId),
            [this, productId, orderNumber] {
                m_sheet.reset();
                buy(productId, orderNumber);
            },
            [this] {
                m_sheet.reset();
                fail(userCanceled);
            });
        return;
    }
}

void SandboxStore::fail(const std::string& code) {
    m_answer("GooglePayFailed", code);
}

const StoreKey* SandboxStore::key() {
    // Both outcomes last as long as this object: a key file that is put back after a refusal is
    // noticed only by a new SandboxStore.
    if (m_key || m_keyRefused)
        return m_key ? &*m_key : nullptr;
    const std::filesystem::path file = m_state.folder() / StoreKey::fileName;
    auto opened = StoreKey::open(file);
    if (!opened.ok())
        return refuseKey(opened.error().message);
    const bool ordersWait = !m_state.orders().empty();
    if (!opened.value()) {
        // A new key would strand the orders the old one signed.
        if (ordersWait)
            return refuseKey(file.string() + " is missing");
        auto made = StoreKey::create(file);
        if (!made.ok())
            return refuseKey(made.error().message);
        // The new key takes the place of one read from the file, so the steps below record it in
        // the same way.
        opened.value().emplace(std::move(made.value()));
    }
    const std::string publicKey = opened.value()->publicKey();
    // With no orders waiting, a different key does no harm and is adopted. With orders but no
    // recorded key there is nothing to compare, and recordOf still checks each signature.
    if (ordersWait && !m_state.storeKey().empty() && publicKey != m_state.storeKey())
        return refuseKey(file.string() + " is not the key that signed the orders kept");
    // Avoids rewriting the state file for a key already recorded. If recording fails, the key
    // still serves this run.
    if (publicKey != m_state.storeKey())
        if (DeviceStatus recorded = m_state.setStoreKey(publicKey); !recorded.ok())
            Debug::LogError("Sandbox store: the store's public key could not be recorded: " +
                            recorded.error().message);
    m_key.emplace(std::move(*opened.value()));
    return &*m_key;
}

// Returns null so that key() can hand the refusal straight on. The orders themselves stay
// untouched in the host state.
const StoreKey* SandboxStore::refuseKey(const std::string& reason) {
    m_keyRefused = true;
    Debug::LogError(fmt::format("Sandbox store: {}; its {} unconsumed orders are kept aside, and no purchase "
                                "is sold until the key that signed them is back",
                                reason, m_state.orders().size()));
    return nullptr;
}

std::string SandboxStore::publicKey() {
    const StoreKey* signer = key();
    return signer ? signer->publicKey() : std::string();
}

// A product missing from the list gets its identifier for the first two fields and an empty third,
// so a registered product can be sold without an entry.
SandboxStore::Product SandboxStore::productOf(const std::string& productId) const {
    const auto found = std::find_if(m_products.begin(), m_products.end(),
                                    [&](const Product& product) { return product.productId == productId; });
    return found == m_products.end() ? Product{productId, productId, ""} : *found;
}

void SandboxStore::buy(const std::string& productId, const std::string& orderNumber) {
    const StoreKey* signer = key();
    if (!signer) {
        fail(billingUnavailable);
        return;
    }
    const nlohmann::ordered_json receipt = {
        {"orderId",
         "SBX." + randomDigits(4) + "-" + randomDigits(4) + "-" + randomDigits(4) + "-" + randomDigits(5)},
        {"productId", productId},
        {"purchaseTime", Clock::nowUnixMillis()},
        {"purchaseToken", randomHex(24)},
        {"developerPayload", orderNumber},
    };
    // The signature covers these exact bytes, so this one string is signed, stored and reported;
    // building the text again with other spacing or field order would break the check.
    const std::string receiptText = receipt.dump();
    StoreOrder order{orderNumber, receiptText, Base64::encode(signer->sign(receiptText))};
    // Stored before it is reported: a purchase the app hears of is already in the file, and
    // QueryOrder can deliver it again if the app stops before consuming it.
    if (DeviceStatus stored = m_state.addOrder(order); !stored.ok()) {
        Debug::LogError("Sandbox store: the order could not be kept: " + stored.error().message);
        m_answer("GooglePayError", "");
        return;
    }
    Debug::Log("Sandbox store: sold order " + orderNumber + " of " + productId);
    if (std::optional<std::string> record = recordOf(order))
        m_answer("GooglePayResult", *record);
}

std::optional<std::string> SandboxStore::recordOf(const StoreOrder& order) {
    const StoreKey* verifier = key();
    const std::optional<std::string> signature = Base64::decode(order.signature);
    const auto receipt = nlohmann::json::parse(order.receipt, nullptr, false);
    // The order of the tests matters, as each guards the ones after it against a null key, an
    // undecoded signature or a receipt that is no object. The order number is stored outside the
    // signed text, so it must equal the signed developerPayload: an order renamed from "A1" to
    // "A2" in the file is refused.
    const bool genuine = verifier && signature && verifier->verify(order.receipt, *signature) &&
                         receipt.is_object() && receipt.value("developerPayload", "") == order.orderNumber &&
                         receipt.contains("productId") && receipt["productId"].is_string();
    if (!genuine) {
        Debug::LogError("Sandbox store: order " + order.orderNumber +
                        " does not carry the store's signature; it is not reported");
        return std::nullopt;
    }
    const std::string separator(kSeparator);
    // Order "A1" for product "gems" gives sandbox_###_{receipt}_###_{signature}_###_A1_###_gems.
    return std::string(kHostField) + separator + order.receipt + separator + order.signature + separator +
           order.orderNumber + separator + receipt["productId"].get<std::string>();
}

// The app gets no message about the outcome, which only reaches the log. Once removed, the order
// no longer blocks a new sale of its product.
void SandboxStore::consumeInventory(const std::string& orderNumber) {
    auto removed = m_state.removeOrders(orderNumber);
    if (!removed.ok())
        Debug::LogError("Sandbox store: order " + orderNumber +
                        " could not be consumed: " + removed.error().message);
    else if (!removed.value())
        Debug::LogWarning("Sandbox store: there is no unconsumed order " + orderNumber);
}

void SandboxStore::QueryOrder() {
    // Records are collected before anything is sent, so the announcement goes out only if at least
    // one order is genuine, and a receiver that consumes orders while being answered does not
    // disturb the loop.
    std::vector<std::string> records;
    for (const StoreOrder& order : m_state.orders())
        if (std::optional<std::string> record = recordOf(order))
            records.push_back(std::move(*record));
    if (records.empty())
        return;
    m_answer("notifyUnfinishedOrder", "");
    for (const std::string& record : records)
        m_answer("GooglePayResult", record);
}
