// The sandbox store's stored orders, from whatever bytes the host state file
// holds: a purchase made on top of them is reported once, with a record the
// app reads back to the same order; only orders the store signed are
// reported again; each reported order is gone once consumed, also after a
// restart. Orders whose key is gone are kept aside, and nothing is sold.
#include "fuzz/FuzzSupport.h"
#include "platform/PayManager.h"
#include "platform/host/HostState.h"
#include "platform/host/SandboxStore.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr const char* kProduct = "velnor.tickets.70";
constexpr const char* kOrder = "fuzz_1";

struct Answers {
    std::vector<std::pair<std::string, std::string>> sent;

    // The order numbers of the purchase records sent, each read as the app reads it.
    std::vector<std::string> reportedOrders() const {
        std::vector<std::string> orders;
        for (const auto& [method, text] : sent) {
            if (method != "GooglePayResult")
                continue;
            const auto record = PayManager::readPurchaseRecord(text);
            if (!record)
                std::abort();
            orders.push_back(record->orderNumber);
        }
        return orders;
    }
};

SandboxStore storeOver(HostState& state, Answers& answers) {
    SandboxStore store(state, StoreMode{StoreMode::Answer::Buy, ""},
                       {{kProduct, "Pocket of tickets", "$2.99"}},
                       [&answers](const std::string& method, const std::string& text) {
                           answers.sent.emplace_back(method, text);
                       });
    store.call("InitSku", {std::vector<std::string>{kProduct}, nullptr});
    return store;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSupport::quietLog();
    FuzzSupport::clearScratch();
    const std::filesystem::path& folder = FuzzSupport::scratchFolder();
    FuzzSupport::writePlain(folder / HostState::fileName, FuzzSupport::text(data, size));
    DeviceResult<HostState> state = HostState::open(folder);
    if (!state.ok())
        std::abort();
    const size_t storedBefore = state.value().orders().size();

    Answers bought;
    SandboxStore store = storeOver(state.value(), bought);
    store.call("GooglePay", {std::string(kProduct), std::string(kOrder)});
    const bool sold = bought.sent.size() == 1 && bought.sent[0].first == "GooglePayResult";
    if (sold) {
        const auto record = PayManager::readPurchaseRecord(bought.sent[0].second);
        if (!record || record->orderNumber != kOrder || record->productId != kProduct ||
            state.value().orders().size() != storedBefore + 1)
            std::abort();
    } else if (bought.sent.size() != 1 || bought.sent[0].first != "GooglePayFailed" ||
               (bought.sent[0].second != SandboxStore::itemAlreadyOwned &&
                // Orders kept without their key: it is never made anew, and nothing is sold.
                !(storedBefore > 0 && bought.sent[0].second == SandboxStore::billingUnavailable)))
        std::abort();

    // The orders left, as a start of the hall asks for them.
    const size_t answered = bought.sent.size();
    store.call("QueryOrder", {});
    const std::vector<std::string> all = bought.reportedOrders();
    const std::vector<std::string> again(all.begin() + (sold ? 1 : 0), all.end());
    if (bought.sent.size() > answered && bought.sent[answered].first != "notifyUnfinishedOrder")
        std::abort();
    if (sold && std::ranges::count(again, std::string(kOrder)) != 1)
        std::abort();
    for (const std::string& order : again)
        if (std::ranges::none_of(state.value().orders(),
                                 [&order](const StoreOrder& kept) { return kept.orderNumber == order; }))
            std::abort();

    for (const std::string& order : again)
        store.call("consumeInventory", {order});
    DeviceResult<HostState> reopened = HostState::open(folder);
    if (!reopened.ok())
        std::abort();
    for (const std::string& order : again)
        if (std::ranges::any_of(reopened.value().orders(),
                                [&order](const StoreOrder& kept) { return kept.orderNumber == order; }))
            std::abort();
    Answers restarted;
    SandboxStore afterRestart = storeOver(reopened.value(), restarted);
    afterRestart.call("QueryOrder", {});
    if (!restarted.reportedOrders().empty())
        std::abort();
    return 0;
}
