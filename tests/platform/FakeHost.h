#pragma once

#include "economy/Base64.h"
#include "engine/core/MessageRouter.h"
#include "engine/device/HostActivity.h"

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <string>
#include <vector>

// A scriptable host activity: records every call and runs the answer a test
// gave for the method, if any. It is the current activity while it lives.
class FakeHost final : public HostActivity {
public:
    struct Call {
        std::string method;
        HostArgs args;
        bool operator==(const Call&) const = default;
    };

    FakeHost() { HostActivity::setCurrentActivity(this); }
    ~FakeHost() override { HostActivity::setCurrentActivity(nullptr); }
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    void call(const std::string& method, const HostArgs& args) override {
        calls.push_back({method, args});
        if (const auto answer = answers.find(method); answer != answers.end())
            answer->second(args);
    }

    std::vector<std::string> methods() const {
        std::vector<std::string> names;
        for (const Call& call : calls)
            names.push_back(call.method);
        return names;
    }

    // The order numbers the app asked the host to consume, in order.
    std::vector<std::string> consumedOrders() const {
        std::vector<std::string> orders;
        for (const Call& call : calls)
            if (call.method == "consumeInventory")
                orders.push_back(std::get<std::string>(call.args.at(0)));
        return orders;
    }

    std::vector<Call> calls;
    std::map<std::string, std::function<void(const HostArgs&)>> answers;
};

// The store key of the tests: PayManager::storePublicKey is set to its
// public half (testStorePublicKey) by the purchase fixtures.
inline EVP_PKEY* testStoreKey() {
    static const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free);
    return key.get();
}

inline std::string testStorePublicKey() {
    std::string raw(32, '\0');
    size_t length = raw.size();
    EVP_PKEY_get_raw_public_key(testStoreKey(), reinterpret_cast<unsigned char*>(raw.data()), &length);
    return Base64::encode(raw);
}

// The test key's signature of the receipt, in Base64.
inline std::string testStoreSignature(const std::string& receipt) {
    std::string signature(64, '\0');
    size_t length = signature.size();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, testStoreKey());
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                   reinterpret_cast<const unsigned char*>(receipt.data()), receipt.size());
    EVP_MD_CTX_free(context);
    return Base64::encode(signature);
}

// A receipt as the store signs it, naming the app's order number and the product.
inline std::string storeReceipt(const std::string& order, const std::string& product) {
    return nlohmann::ordered_json{{"orderId", "GPA.1"}, {"productId", product}, {"developerPayload", order}}
        .dump();
}

// The pieces of a record joined as the host sends them with "GooglePayResult".
inline std::string joinRecord(const std::string& receipt, const std::string& signature,
                              const std::string& order, const std::string& product) {
    return "host_###_" + receipt + "_###_" + signature + "_###_" + order + "_###_" + product;
}

// A purchase record as the host sends it with "GooglePayResult", signed by the test store key.
inline std::string purchaseRecord(const std::string& order, const std::string& product) {
    const std::string receipt = storeReceipt(order, product);
    return joinRecord(receipt, testStoreSignature(receipt), order, product);
}

// A message to the receiver node, as the host sends it; it arrives on the next tick.
inline void sendToReceiver(const std::string& method, const std::string& payload) {
    Messages::send("NativeReceiver", method, payload);
}
