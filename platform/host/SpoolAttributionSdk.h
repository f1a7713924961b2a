#pragma once

#include "platform/AttributionSdk.h"

#include <filesystem>
#include <string>

// The attribution SDK on the desktop: every event is appended as one JSON line
// to a spool file in the data folder,
//   {"time":"2024-01-15T12:00:00.000Z","customer_user_id":"..","event_name":"..","parameters":{..}}
// and everything else is logged. Nothing collects the spool on the desktop, so
// it is kept below a size limit: a line that would pass it first drops the
// oldest lines, down to half the limit.
class SpoolAttributionSdk : public AttributionSdk {
public:
    static constexpr const char* spoolFileName = "analytics-events.jsonl";
    static constexpr size_t defaultSizeLimit = 1024 * 1024;

    explicit SpoolAttributionSdk(std::filesystem::path spoolFile, size_t sizeLimit = defaultSizeLimit);

    void setIsDebug(bool isDebug) override;
    void initSDK(const std::string& devKey, const std::optional<std::string>& callbackReceiver) override;
    void startSDK() override;
    void setCustomerUserId(const std::string& id) override;
    void sendEvent(const std::string& eventName, const AttributionParameters& parameters) override;
    void AFLog(const std::string& tag, const std::string& message) override;

    const std::filesystem::path& spoolFile() const { return m_spoolFile; }

private:
    std::filesystem::path m_spoolFile;
    size_t m_sizeLimit;
    std::string m_customerUserId;
};
