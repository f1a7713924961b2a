/*
 * Works out how many seconds lie between now and a reminder and logs the result. Both times become
 * millisecond counts by pure calendar arithmetic, so a clock change between them, such as daylight
 * saving, does not enter the delay.
 */
#include "platform/GameNotification.h"

#include "engine/core/Log.h"
#include "engine/device/Clock.h"

#include <cstdio>
#include <limits>

namespace {
// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
    // January and February count as the end of the previous year, which puts the leap day last.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted first: -1 gives -400 / 400 =
    // -1, not 0.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // Days since 1 March: 1 March gives 0, 1 April (153 + 2) / 5 = 31, 1 January 1532 / 5 = 306.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days. For 1970-01-01 the sum is 4 * 146097 + 135080 = 719468,
    // so the result is 0.
    return era * 146097 + dayOfEra - 719468;
}

// A wall-clock time as milliseconds on a count that ignores zones.
int64_t wallMillis(const LocalDateTime& time) {
    const int64_t days = daysFromCivil(time.year, time.month, time.day);
    return (((days * 24 + time.hour) * 60 + time.minute) * 60 + time.second) * 1000 + time.millisecond;
}

std::string twelveHourClock(const LocalDateTime& time) {
    // Hours 0 and 12 both show as 12, and 15 shows as 03.
    const int hour = time.hour % 12 == 0 ? 12 : time.hour % 12;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, time.minute, time.second);
    return text;
}
} // namespace

std::optional<LocalDateTime> GameNotification::todayAt(int hour) {
    if (hour < 0 || hour > 23)
        return std::nullopt;
    LocalDateTime today = Clock::localNow();
    today.hour = hour;
    today.minute = 0;
    today.second = 0;
    today.millisecond = 0;
    return today;
}

// Both instants are counted from the Unix epoch as a local wall-clock time,
// in whole seconds.
int64_t GameNotification::delaySeconds(const LocalDateTime& now, const LocalDateTime& target) {
    const LocalDateTime epoch = Clock::localTimeAt(0);
    const int64_t nowSeconds = (wallMillis(now) - wallMillis(epoch)) / 1000;
    const int64_t targetSeconds = (wallMillis(target) - wallMillis(epoch)) / 1000;
    return targetSeconds - nowSeconds;
}

void GameNotification::NotificationMessage(const std::string&, const std::string&, int hour, bool) {
    if (!todayAt(hour))
        Debug::LogError("NotificationMessage: hour " + std::to_string(hour) +
                        " is not between 0 and 23, nothing scheduled");
}

void GameNotification::NotificationMessage(const std::string&, const std::string&,
                                           const LocalDateTime& newDate, bool) {
    const LocalDateTime now = Clock::localNow();
    // Compared in milliseconds, so a target later within the same second passes and is logged with
    // delay 0.
    if (wallMillis(newDate) <= wallMillis(now))
        return;
    const int64_t delay = delaySeconds(now, newDate);
    // Checked before the cast below; the limit is 2147483647 seconds, about 68 years.
    if (delay > std::numeric_limits<int32_t>::max()) {
        Debug::LogError("NotificationMessage: a delay of " + std::to_string(delay) +
                        " seconds does not fit in 32 bits, nothing scheduled");
        return;
    }
    Debug::Log("notification time: " + std::to_string(static_cast<int32_t>(delay)) + "\t" +
               twelveHourClock(now));
}

void GameNotification::CleanNotification() {}

// No identifier has anything to withdraw yet, and forgetting them cannot fail.
void GameNotification::CancelAllNotification() {
    notificationList.clear();
}
