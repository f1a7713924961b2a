/*
 * Supplies the current time and converts instants to local calendar time. The current time comes
 * from the system clock, a pinned instant or a shifted system clock, as one shared override
 * decides. Local conversion goes through the C library and so follows the process's TZ variable,
 * which can be switched to another zone and later put back. Conversion of a given instant does not
 * depend on the override.
 */
#include "engine/device/Clock.h"

#include "engine/core/Log.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fmt/format.h>
#include <mutex>
#include <optional>
#include <string>

namespace {

enum class NowSource { System, Fixed, Offset };

struct NowOverride {
    NowSource source = NowSource::System;
    // The pinned instant for Fixed, the shift for Offset; not read for System.
    int64_t millis = 0;
};

// Guards the override and the saved zone. Conversions to local time do not take it.
std::mutex s_mutex;
NowOverride s_now;
// The TZ value from before the first override, kept while an override is in force.
bool s_zoneSaved = false;
// No value means that TZ was unset, which differs from TZ set to an empty text.
std::optional<std::string> s_savedZone;

int64_t systemNowMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::filesystem::path zoneDatabase() {
    const char* folder = std::getenv("TZDIR");
    return folder && *folder ? folder : "/usr/share/zoneinfo";
}

bool isKnownZone(std::string_view name) {
    const std::filesystem::path relative(name);
    if (name.empty() || relative.is_absolute()) {
        return false;
    }
    // A name with a parent step, such as "../zone", could lead out of the database folder.
    for (const auto& part : relative) {
        if (part == "..") {
            return false;
        }
    }
    // With an error code a failed lookup gives false instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(zoneDatabase() / relative, error);
}

std::optional<std::tm> localCalendar(int64_t unixSeconds) {
    const std::time_t time = static_cast<std::time_t>(unixSeconds);
    std::tm calendar{};
    if (!::localtime_r(&time, &calendar)) {
        Debug::LogError(fmt::format("Clock: cannot convert {} to local time", unixSeconds));
        return std::nullopt;
    }
    return calendar;
}

// Rounds down for a positive divisor, where plain division rounds toward zero. For -1 and 1000 the
// quotient is 0 and the remainder -1, so the result is -1.
int64_t floorDivide(int64_t value, int64_t divisor) {
    const int64_t quotient = value / divisor;
    return value % divisor < 0 ? quotient - 1 : quotient;
}

} // namespace

int64_t Clock::nowUnixMillis() {
    std::lock_guard lock(s_mutex);
    switch (s_now.source) {
    case NowSource::Fixed:
        return s_now.millis;
    case NowSource::Offset:
        return systemNowMillis() + s_now.millis;
    case NowSource::System:
        break;
    }
    return systemNowMillis();
}

int32_t Clock::utcOffsetSecondsAt(int64_t unixSeconds) {
    const std::optional<std::tm> calendar = localCalendar(unixSeconds);
    // An instant that cannot be converted yields 0, the same value as UTC, after an error line.
    return calendar ? static_cast<int32_t>(calendar->tm_gmtoff) : 0;
}

LocalDateTime Clock::localTimeAt(int64_t unixMillis) {
    // Rounding down keeps the millisecond field within 0 to 999 before 1970 too: -1 gives second
    // -1 and millisecond -1 + 1000 = 999.
    const int64_t seconds = floorDivide(unixMillis, 1000);
    const std::optional<std::tm> calendar = localCalendar(seconds);
    if (!calendar) {
        return {};
    }
    return LocalDateTime{
        .year = calendar->tm_year + 1900,
        .month = calendar->tm_mon + 1,
        .day = calendar->tm_mday,
        .hour = calendar->tm_hour,
        .minute = calendar->tm_min,
        .second = calendar->tm_sec,
        .millisecond = static_cast<int32_t>(unixMillis - seconds * 1000),
        .utcOffsetSeconds = static_cast<int32_t>(calendar->tm_gmtoff),
    };
}

void Clock::setFixedNow(int64_t unixMillis) {
    std::lock_guard lock(s_mutex);
    // Replaces the whole override, so a pinned instant and an offset never add up.
    s_now = {NowSource::Fixed, unixMillis};
}

void Clock::setNowOffset(int64_t offsetMillis) {
    std::lock_guard lock(s_mutex);
    s_now = {NowSource::Offset, offsetMillis};
}

void Clock::useSystemNow() {
    std::lock_guard lock(s_mutex);
    s_now = {};
}

bool Clock::setTimeZone(std::string_view ianaName) {
    // The C library quietly falls back to UTC for a zone it cannot find, so the
    // name is checked against the database first.
    if (!isKnownZone(ianaName)) {
        Debug::LogError(fmt::format("Clock: unknown time zone \"{}\"", ianaName));
        return false;
    }
    std::lock_guard lock(s_mutex);
    // Only the first switch saves TZ; a second one would otherwise save the first override as the
    // original zone.
    if (!s_zoneSaved) {
        const char* current = std::getenv("TZ");
        s_savedZone = current ? std::optional<std::string>(current) : std::nullopt;
        s_zoneSaved = true;
    }
    ::setenv("TZ", std::string(ianaName).c_str(), 1);
    ::tzset();
    return true;
}

void Clock::restoreTimeZone() {
    std::lock_guard lock(s_mutex);
    if (!s_zoneSaved) {
        return;
    }
    if (s_savedZone) {
        ::setenv("TZ", s_savedZone->c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    // The next setTimeZone then saves the value of TZ afresh.
    s_zoneSaved = false;
    ::tzset();
}
