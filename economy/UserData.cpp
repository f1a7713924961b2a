#include "economy/UserData.h"

#include "core/MyEvent.h"
#include "economy/LocalSaveManager.h"
#include "engine/core/EventBus.h"

#include <string_view>

namespace {

// Counters are read with this default, so a counter saved as -1 reads as absent.
constexpr int32_t absent = -1;

void load(int64_t& counter, std::string_view key) {
    const int64_t saved = LocalSaveManager::getIntUserData(key, absent);
    if (saved != absent) {
        counter = saved;
    }
}

void add(int64_t& counter, std::string_view key, int32_t change) {
    counter += change;
    EventBus::instance().send(MyEvent::CHANGE_MONEY);
    LocalSaveManager::saveIntUserData(key, counter);
}

} // namespace

void UserData::Init() {
    load(recharge, "recharge");
    load(takeFreeTicket, "takeFreeTicket");
    load(consumeTicket, "consumeTicket");
}

int64_t UserData::getTicket() {
    const int64_t balance = recharge + takeFreeTicket - consumeTicket;
    return balance < 0 ? 0 : balance;
}

void UserData::addRecharge(int32_t change) {
    add(recharge, "recharge", change);
}

void UserData::addRechargeForOrder(int32_t change, std::string_view orderNumber) {
    recharge += change;
    EventBus::instance().send(MyEvent::CHANGE_MONEY);
    LocalSaveManager::saveRechargeForOrder(recharge, orderNumber);
}

void UserData::addTakeFreeMoney(int32_t change) {
    add(takeFreeTicket, "takeFreeTicket", change);
}

void UserData::addConsume(int32_t change) {
    add(consumeTicket, "consumeTicket", change);
}
