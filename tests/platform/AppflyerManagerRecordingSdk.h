/*
 * Stands in for the real attribution SDK by turning calls into strings and events that a test can
 * compare.
 */
#pragma once

#include "platform/AttributionSdk.h"

#include <optional>
#include <string>
#include <vector>

// An attribution SDK that records every call, made current while it lives.
class AppflyerManagerRecordingSdk : public AttributionSdk {
public:
    struct Event {
        std::string name;
        AttributionParameters parameters;
    };

    AppflyerManagerRecordingSdk() { AttributionSdk::setCurrent(this); }
    // Leaves no SDK current, even if another one was before, so two recorders must not overlap.
    ~AppflyerManagerRecordingSdk() override { AttributionSdk::setCurrent(nullptr); }

    void setIsDebug(bool debug) override {
        calls.push_back(std::string("setIsDebug ") + (debug ? "true" : "false"));
    }
    void initSDK(const std::string& devKey, const std::optional<std::string>& callbackReceiver) override {
        // A missing receiver is written as "none", giving for example "initSDK key none".
        calls.push_back("initSDK " + devKey + " " + callbackReceiver.value_or("none"));
    }
    void startSDK() override { calls.push_back("startSDK"); }
    void setCustomerUserId(const std::string& id) override { calls.push_back("setCustomerUserId " + id); }
    void sendEvent(const std::string& eventName, const AttributionParameters& parameters) override {
        events.push_back({eventName, parameters});
    }
    void AFLog(const std::string& tag, const std::string& message) override {
        calls.push_back("AFLog " + tag + " " + message);
    }

    std::vector<std::string> calls;
    // Kept apart from the calls, so the order between an event and a call is not recorded.
    std::vector<Event> events;
};
