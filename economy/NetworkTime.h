#pragma once

#include "economy/EconomySettings.h"
#include "economy/SntpClient.h"
#include "economy/TimePlausibility.h"
#include "engine/device/LocalDateTime.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

enum class TimeSource { Network, Fallback };

struct TimeReading {
    LocalDateTime time;
    TimeSource source = TimeSource::Fallback;
};

// The current local time from one NTP server, asked on a thread of its own per
// request, or from the host's own source of UTC time where it sets one. Any
// failure, and a reply that TimePlausibility refuses, gives the device's own
// local time instead, and the callback is called exactly once per request, on
// the thread the answer came on.
class NetworkTime {
public:
    using Callback = std::function<void(const LocalDateTime&)>;
    // A source of UTC time (milliseconds since the Unix epoch) for hosts that
    // cannot send UDP (a browser): asked once per request, it calls the answer
    // exactly once, later or at once, with the time or why there is none.
    using UtcAnswer = std::function<void(const DeviceResult<int64_t>&)>;
    using UtcSource = std::function<void(UtcAnswer answer)>;

    static inline const std::string TIME_SERVER_URL1 = EconomySettings::ntpServer1;
    static inline const std::string TIME_SERVER_URL2 = EconomySettings::ntpServer2;

    // Safe to call from any thread. The instance lives until the process ends,
    // so request threads never outlive it.
    static NetworkTime& GetInstance();

    // Stores the callback, which replaces the one earlier requests still to
    // finish will call, starts the request on a new thread and returns.
    void GetNetworkTimeAsync(Callback callback);
    // One request on the calling thread, without a callback, saying where the
    // time came from.
    TimeReading fetch();

    // The server of this build: TIME_SERVER_URL2 for project type 2, else TIME_SERVER_URL1.
    std::string serverHost() const;
    // Asks this host instead of the build's server (velnor --ntp-server); none
    // brings the build's server back.
    void setServerOverride(std::optional<std::string> host);
    // Internal parameters, so that tests can use a responder on an unprivileged
    // port and a short wait.
    void setPort(uint16_t port);
    void setReceiveTimeout(std::chrono::milliseconds timeout);
    // Asynchronous requests ask this source instead of the NTP server; none
    // brings the NTP server back.
    void setUtcSource(UtcSource source);

    // The last time obtained from a server.
    LocalDateTime initTime() const;
    // Forgets the last time taken, as a new run starts without one.
    void forgetTakenTime();

private:
    NetworkTime() = default;

    // Calls the stored callback with a reading.
    void deliver(const TimeReading& reading);
    // The reading a server's answer gives, by the rules above.
    TimeReading take(const DeviceResult<int64_t>& utc);
    // Taken when a request starts, on the requesting thread.
    SntpClient::Server server() const;

    static inline std::atomic<NetworkTime*> instance = nullptr;
    static inline std::mutex locker;

    mutable std::mutex m_mutex;
    std::optional<std::string> m_serverOverride;
    uint16_t m_port = SntpClient::defaultPort;
    std::chrono::milliseconds m_receiveTimeout = SntpClient::defaultReceiveTimeout;
    LocalDateTime m_initTime;
    std::optional<TimePlausibility::Anchor> m_lastTaken;
    Callback _callback;
    UtcSource m_utcSource;
};
