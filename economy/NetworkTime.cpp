/*
 * Obtains UTC time from an NTP server or a host-set source and turns it into local time, with the
 * device clock as fallback. Both the asynchronous paths and the blocking fetch() pass their answer
 * through take(), which judges it against the last accepted one; deliver() then hands asynchronous
 * results to the stored callback. m_mutex guards the settings, the callback and the accepted time.
 */
#include "economy/NetworkTime.h"

#include "core/IGlobal.h"
#include "engine/device/Clock.h"

#include <thread>

namespace {

int64_t steadyNowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

NetworkTime& NetworkTime::GetInstance() {
    NetworkTime* existing = instance.load(std::memory_order_acquire);
    // Once the instance exists callers skip the lock; the second check under it keeps two first
    // callers from each creating one.
    if (!existing) {
        std::lock_guard lock(locker);
        existing = instance.load(std::memory_order_relaxed);
        if (!existing) {
            existing = new NetworkTime();
            instance.store(existing, std::memory_order_release);
        }
    }
    return *existing;
}

void NetworkTime::GetNetworkTimeAsync(Callback callback) {
    UtcSource source;
    {
        std::lock_guard lock(m_mutex);
        _callback = std::move(callback);
        source = m_utcSource;
    }
    if (source) {
        // Called outside the lock because the source may answer at once, and take() and deliver()
        // lock m_mutex again.
        source([this](const DeviceResult<int64_t>& utc) { deliver(take(utc)); });
        return;
    }
    // server() runs here, before the thread starts, so later setting changes do not affect this
    // request.
    std::thread([this, server = server()] { deliver(take(SntpClient::requestUnixMillis(server))); }).detach();
}

void NetworkTime::deliver(const TimeReading& reading) {
    Callback callback;
    {
        std::lock_guard lock(m_mutex);
        // Calling a copy after unlocking lets the callback start another request without deadlock.
        // With two requests pending, both call the newer callback.
        callback = _callback;
    }
    if (callback) {
        callback(reading.time);
    }
}

TimeReading NetworkTime::fetch() {
    return take(SntpClient::requestUnixMillis(server()));
}

TimeReading NetworkTime::take(const DeviceResult<int64_t>& utc) {
    const int64_t deviceMillis = Clock::nowUnixMillis();
    if (!utc.ok()) {
        return {Clock::localTimeAt(deviceMillis), TimeSource::Fallback};
    }
    const int64_t steadyMillis = steadyNowMillis();
    std::lock_guard lock(m_mutex);
    // A refused answer leaves m_lastTaken and m_initTime as they were.
    if (!TimePlausibility::plausible(utc.value(), deviceMillis, m_lastTaken, steadyMillis)) {
        return {Clock::localTimeAt(deviceMillis), TimeSource::Fallback};
    }
    m_lastTaken = TimePlausibility::Anchor{.unixMillis = utc.value(), .steadyMillis = steadyMillis};
    m_initTime = Clock::localTimeAt(utc.value());
    return {m_initTime, TimeSource::Network};
}

std::string NetworkTime::serverHost() const {
    std::lock_guard lock(m_mutex);
    if (m_serverOverride) {
        return *m_serverOverride;
    }
    return IGlobal::projectType == 2 ? TIME_SERVER_URL2 : TIME_SERVER_URL1;
}

void NetworkTime::setServerOverride(std::optional<std::string> host) {
    std::lock_guard lock(m_mutex);
    m_serverOverride = std::move(host);
}

void NetworkTime::setPort(uint16_t port) {
    std::lock_guard lock(m_mutex);
    m_port = port;
}

void NetworkTime::setReceiveTimeout(std::chrono::milliseconds timeout) {
    std::lock_guard lock(m_mutex);
    m_receiveTimeout = timeout;
}

LocalDateTime NetworkTime::initTime() const {
    std::lock_guard lock(m_mutex);
    return m_initTime;
}

void NetworkTime::setUtcSource(UtcSource source) {
    std::lock_guard lock(m_mutex);
    m_utcSource = std::move(source);
}

void NetworkTime::forgetTakenTime() {
    std::lock_guard lock(m_mutex);
    m_lastTaken.reset();
}

SntpClient::Server NetworkTime::server() const {
    // serverHost() locks m_mutex itself, so it must return before the lock below is taken; the
    // mutex is not recursive.
    SntpClient::Server server{.host = serverHost()};
    std::lock_guard lock(m_mutex);
    server.port = m_port;
    server.receiveTimeout = m_receiveTimeout;
    return server;
}
