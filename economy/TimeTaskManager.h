#pragma once

#include "engine/core/Args.h"
#include "engine/core/Routine.h"
#include "engine/core/Singleton.h"
#include "engine/device/LocalDateTime.h"

#include <cstdint>
#include <mutex>

// The daily free tickets: at every start and every return to the foreground it
// asks for the network time, grants the day's tickets when a new local day has
// begun since the last grant, and counts down on the runner, once a second with
// UPDATE_TIMER, to the next local midnight, where it grants again. The
// countdown runs on the timer's own node.
class TimeTaskManager : public SingleInstance<TimeTaskManager> {
public:
    // Starts or restarts the timer: stops a running countdown and asks for the time.
    void Init();

    // GET_NETWORK_TIME listener, called on the network-time thread: keeps the
    // time for the next frame on the main thread. A later time replaces one not
    // yet taken.
    static void OnGetNetWorkTime(int key, const Args& param);

    // The day check and the start of the countdown, for the time just received.
    void updateTime(const LocalDateTime& now);
    // The grant at the end of a countdown.
    void takeFreeTicket();
    // Grants the day's tickets and records the day they are for, in one
    // write. A grant that cannot be saved is taken back, and the time is asked
    // for again after the next write that reaches the disk.
    static bool grantFreeTickets(int64_t grantDay);

    // Whole seconds left until the next grant.
    int64_t waitSecond = 0;
    // The local midnight of the next grant.
    LocalDateTime nextTime;
    // The running countdown.
    RoutineHandle timerCoroutine;

protected:
    void Update() override;
    // The network time's hand-over wakes the loop.
    bool needsNextFrame() const override { return false; }
    void OnDestroy() override;

private:
    static void requestNetworkTime();
    void stopCountdown();
    // The midnight after now, or after the recorded grant day when that is
    // still to come.
    static LocalDateTime nextGrantMidnight(const LocalDateTime& now, int64_t lastGrantDay);
    Routine TimeCounter();

    // The hand-over from the network-time thread. It lives in the class rather
    // than the instance, so a late answer never reaches a destroyed timer.
    static inline std::mutex s_handOverMutex;
    static inline LocalDateTime _networkTime;
    static inline bool execOnce = false;
    static inline bool s_grantWaitsForDisk = false;
};
