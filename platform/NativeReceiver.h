#pragma once

#include "core/PhoneInfoData.h"
#include "engine/core/Singleton.h"

#include <optional>
#include <string>

// Receives the host's messages. The host addresses them to the node named
// "NativeReceiver", so the node's name is part of the wire.
class NativeReceiver : public SingleInstance<NativeReceiver> {
public:
    // Creates the receiver; it must exist before the host answers.
    static void Init();

    // The host's messages, one text argument each.
    void device(const std::string& deviceJsonStr);
    void cdnIP(const std::string& ip);
    void notifySetting(const std::string& state);
    void notifyUnfinishedOrder(const std::string& ignored);
    void GooglePayResult(const std::string& purchaseData);
    void GooglePayFailed(const std::string& responseCode);
    void GooglePayError(const std::string& ignored);
    void PayCloseOrder(const std::string& purchaseData);
    void GetPriceCurrency(const std::string& lines);

    // The device record in a JSON text, keys matched without regard to case;
    // none when the text is not a JSON object.
    static std::optional<PhoneInfoData> parsePhoneInfo(const std::string& json);

protected:
    void Awake() override;
};
