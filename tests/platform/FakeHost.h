#pragma once

#include "engine/core/MessageRouter.h"
#include "engine/device/HostActivity.h"

#include <functional>
#include <map>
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

// A purchase record as the host sends it with "GooglePayResult".
inline std::string purchaseRecord(const std::string& order, const std::string& product) {
    return "host_###_R_###_S_###_" + order + "_###_" + product;
}

// A message to the receiver node, as the host sends it; it arrives on the next tick.
inline void sendToReceiver(const std::string& method, const std::string& payload) {
    Messages::send("NativeReceiver", method, payload);
}
