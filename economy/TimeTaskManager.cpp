#include "economy/TimeTaskManager.h"

#include "core/IGlobal.h"
#include "core/MyEvent.h"
#include "economy/LocalSaveManager.h"
#include "economy/MoneyChange.h"
#include "economy/NetworkTime.h"
#include "economy/TimeUtil.h"
#include "economy/UserData.h"
#include "engine/core/EventBus.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

#include <fmt/format.h>
#include <utility>

void TimeTaskManager::Init() {
    node()->dontDestroyOnLoad();
    EventBus& bus = EventBus::instance();
    bus.remove(MyEvent::GET_NETWORK_TIME, &TimeTaskManager::OnGetNetWorkTime);
    bus.add(MyEvent::GET_NETWORK_TIME, &TimeTaskManager::OnGetNetWorkTime);
    stopCountdown();
    waitSecond = 0;
    requestNetworkTime();
}

void TimeTaskManager::OnGetNetWorkTime(int, const Args& param) {
    const LocalDateTime* time = param.empty() ? nullptr : std::any_cast<LocalDateTime>(&param[0]);
    if (!time) {
        Debug::LogError("TimeTaskManager: GET_NETWORK_TIME came without a date-time");
        return;
    }
    std::lock_guard lock(s_handOverMutex);
    _networkTime = *time;
    execOnce = true;
    MainThreadQueue::wake();
}

void TimeTaskManager::Update() {
    LocalDateTime now;
    {
        std::lock_guard lock(s_handOverMutex);
        if (!execOnce) {
            return;
        }
        execOnce = false;
        now = _networkTime;
    }
    updateTime(now);
}

void TimeTaskManager::updateTime(const LocalDateTime& now) {
    stopCountdown();
    Debug::Log(fmt::format("网络时间={}", TimeUtil::format(now)));
    int64_t last = LocalSaveManager::getLastTakeFreeTicketTime();
    const int64_t today = TimeUtil::DateTimeToSecond(TimeUtil::midnightAfter(now, 0));
    // A grant day past the next midnight came from a clock that was wrong then
    // or is wrong now; either way it must not hold the grants back until then.
    if (last > TimeUtil::DateTimeToSecond(TimeUtil::midnightAfter(now, 1))) {
        Debug::LogError(fmt::format("TimeTaskManager: the last grant day {} lies after the next midnight; "
                                    "counting from today",
                                    TimeUtil::format(TimeUtil::SecondToDateTime(last))));
        last = today;
        LocalSaveManager::saveTakeFreeTicketTime(last);
    }
    if (last != 0 && TimeUtil::DaysDiff(TimeUtil::SecondToDateTime(last), now) > 0 &&
        grantFreeTickets(today)) {
        last = today;
    }
    nextTime = nextGrantMidnight(now, last);
    Debug::Log(fmt::format("下次领奖时间是{}", TimeUtil::format(nextTime)));
    // Engine time counts real seconds, so the wait is measured between the two
    // instants; on the day of a clock change it differs from the wall-clock hours.
    // A part of a second counts as a whole one, so that the countdown never runs
    // out before the midnight.
    const int64_t millis = TimeUtil::unixMillis(nextTime) - TimeUtil::unixMillis(now);
    waitSecond = (millis + 999) / 1000;
    Debug::Log(fmt::format("还需要等{}秒", waitSecond));
    timerCoroutine = startRoutine(TimeCounter());
}

void TimeTaskManager::takeFreeTicket() {
    grantFreeTickets(TimeUtil::DateTimeToSecond(nextTime));
}

bool TimeTaskManager::grantFreeTickets(int64_t grantDay) {
    MoneyChange grant;
    UserData::addTakeFreeMoney(IGlobal::freeTicketPerDay);
    LocalSaveManager::saveTakeFreeTicketTime(grantDay);
    if (grant.commit()) {
        EventBus::instance().send(MyEvent::CHANGE_MONEY);
        return true;
    }
    // The day stays as stored, so the network time asked for again grants it.
    if (!std::exchange(s_grantWaitsForDisk, true)) {
        LocalSaveManager::retryWhenStored([] {
            s_grantWaitsForDisk = false;
            requestNetworkTime();
        });
    }
    return false;
}

void TimeTaskManager::OnDestroy() {
    stopCountdown();
}

void TimeTaskManager::requestNetworkTime() {
    NetworkTime::GetInstance().GetNetworkTimeAsync(
        [](const LocalDateTime& time) { EventBus::instance().send(MyEvent::GET_NETWORK_TIME, Args{time}); });
}

void TimeTaskManager::stopCountdown() {
    if (timerCoroutine)
        stopRoutine(timerCoroutine);
    timerCoroutine = {};
}

LocalDateTime TimeTaskManager::nextGrantMidnight(const LocalDateTime& now, int64_t lastGrantDay) {
    const LocalDateTime tomorrow = TimeUtil::midnightAfter(now, 1);
    // A countdown may run out a moment before the midnight it granted for, by
    // the other clock; that midnight's day has had its tickets, so the next
    // grant is at the end of it.
    if (lastGrantDay < TimeUtil::DateTimeToSecond(tomorrow)) {
        return tomorrow;
    }
    return TimeUtil::midnightAfter(TimeUtil::SecondToDateTime(lastGrantDay), 1);
}

Routine TimeTaskManager::TimeCounter() {
    Debug::Log("开始倒计时");
    while (waitSecond >= 1) {
        --waitSecond;
        EventBus::instance().send(MyEvent::UPDATE_TIMER, Args{waitSecond});
        co_await WaitForSeconds{1.0};
    }
    takeFreeTicket();
    requestNetworkTime();
}
