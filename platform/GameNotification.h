#pragma once

#include "engine/core/Singleton.h"
#include "engine/device/LocalDateTime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Prepares reminders for the phone's notification area: it works out when a
// reminder would fire and logs the delay. Nothing is handed to the phone yet.
class GameNotification : public SingleInstance<GameNotification> {
public:
    std::vector<int32_t> notificationList;

    // A reminder today at hour:00:00 local time. An hour outside 0 to 23 is
    // refused with an error line.
    void NotificationMessage(const std::string& title, const std::string& message, int hour,
                             bool isRepeatDay);
    // A reminder at a local time: logs "notification time: DELAY\thh:mm:ss"
    // (now, 12-hour clock) for a time later than now; a delay beyond 32 bits
    // is refused with an error line.
    void NotificationMessage(const std::string& title, const std::string& message,
                             const LocalDateTime& newDate, bool isRepeatDay);
    void CleanNotification();
    void CancelAllNotification();

    // Today's local date at hour:00:00; nothing for an hour outside 0 to 23.
    static std::optional<LocalDateTime> todayAt(int hour);
    // Whole seconds from `now` to `target`, both local wall-clock times.
    static int64_t delaySeconds(const LocalDateTime& now, const LocalDateTime& target);
};
