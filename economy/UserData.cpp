#include "economy/UserData.h"

#include "core/MyEvent.h"
#include "economy/LocalSaveManager.h"
#include "economy/MoneyChange.h"
#include "engine/core/EventBus.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <fmt/format.h>
#include <limits>
#include <string_view>

namespace {

// Counters are read with this default, so a counter saved as -1 reads as absent.
constexpr int32_t absent = -1;

// Counters only grow from 0, so a negative one was never written by the app.
constexpr LocalSaveManager::IntRange counterRange{absent, std::numeric_limits<int64_t>::max()};

void load(int64_t& counter, std::string_view key) {
    const int64_t saved = LocalSaveManager::getIntUserData(key, absent, counterRange);
    if (saved != absent) {
        counter = saved;
    }
}

// Raises the counter, announces the change, then writes it with `save`; a
// write that does not reach the disk takes the change back.
template <class Save>
bool add(int64_t& counter, std::string_view key, int32_t change, const Save& save) {
    int64_t sum = 0;
    if (__builtin_add_overflow(counter, int64_t{change}, &sum)) {
        Debug::LogError(fmt::format("UserData: adding {} to \"{}\" ({}) would overflow; not added", change,
                                    key, counter));
        return false;
    }
    MoneyChange written;
    counter = sum;
    EventBus::instance().send(MyEvent::CHANGE_MONEY);
    save();
    return written.commit();
}

bool add(int64_t& counter, std::string_view key, int32_t change) {
    return add(counter, key, change, [&] { LocalSaveManager::saveIntUserData(key, counter); });
}

} // namespace

void UserData::Init() {
    load(recharge, "recharge");
    load(takeFreeTicket, "takeFreeTicket");
    load(consumeTicket, "consumeTicket");
}

int64_t UserData::getTicket() {
    // Counters near the limits must not wrap into a balance they never held.
    const __int128 balance = __int128{recharge} + takeFreeTicket - consumeTicket;
    return static_cast<int64_t>(std::clamp<__int128>(balance, 0, std::numeric_limits<int64_t>::max()));
}

bool UserData::addRecharge(int32_t change) {
    return add(recharge, "recharge", change);
}

bool UserData::addRechargeForOrder(int32_t change, std::string_view orderNumber) {
    return add(recharge, "recharge", change,
               [orderNumber] { LocalSaveManager::saveRechargeForOrder(recharge, orderNumber); });
}

bool UserData::addTakeFreeMoney(int32_t change) {
    return add(takeFreeTicket, "takeFreeTicket", change);
}

bool UserData::addConsume(int32_t change) {
    return add(consumeTicket, "consumeTicket", change);
}
