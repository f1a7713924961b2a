#pragma once

#include <cstdint>
#include <string_view>

// The ticket ledger: three all-time counters that only ever grow, from which
// the balance is derived. Every change is announced with CHANGE_MONEY and then
// written to the save document; a change that cannot be stored is taken back.
// Main thread only.
class UserData {
public:
    // Tickets bought.
    static inline int64_t recharge = 0;
    // Free tickets received.
    static inline int64_t takeFreeTicket = 0;
    // Tickets spent on unlocks.
    static inline int64_t consumeTicket = 0;

    // Takes the counters from the save document; an absent counter keeps its value.
    static void Init();
    // The balance, never below zero.
    static int64_t getTicket();

    // Each answers false, having said why, when the counter would overflow or
    // the change did not reach the disk (and was taken back, MoneyChange).
    static bool addRecharge(int32_t change);
    // addRecharge for a purchase: the counter and the order number are saved
    // together, in one write.
    static bool addRechargeForOrder(int32_t change, std::string_view orderNumber);
    static bool addTakeFreeMoney(int32_t change);
    static bool addConsume(int32_t change);
};
