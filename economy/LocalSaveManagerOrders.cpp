/*
 * Remembers which purchases were credited, so that a repeated order can be recognised. The query
 * uses find and leaves the document unchanged, while the save creates what is missing and ends in
 * the shared write().
 */
#include "economy/LocalSaveManager.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace {

constexpr std::string_view creditedOrdersKey = "creditedOrders";

} // namespace

bool LocalSaveManager::isOrderCredited(std::string_view orderNumber) {
    const auto userData = s_document.find("userData");
    if (userData == s_document.end() || !userData->is_object())
        return false;
    const auto orders = userData->find(creditedOrdersKey);
    if (orders == userData->end() || !orders->is_array())
        return false;
    return std::any_of(orders->begin(), orders->end(), [orderNumber](const Document& order) {
        return order.is_string() && order.get_ref<const std::string&>() == orderNumber;
    });
}

// Replaces the stored total by the given one and adds nothing to it. The order number is appended
// without a search, so callers ask isOrderCredited beforehand.
bool LocalSaveManager::saveRechargeForOrder(int64_t recharge, std::string_view orderNumber) {
    Document* userData = memberObject(s_document, "userData");
    if (!userData)
        return false;
    Document& orders = (*userData)[creditedOrdersKey];
    if (!orders.is_array()) {
        if (!orders.is_null())
            Debug::LogError(std::string("LocalSaveManager: \"creditedOrders\" holds ") + orders.type_name() +
                            ", not an array; it starts again");
        orders = Document::array();
    }
    orders.push_back(std::string(orderNumber));
    // The oldest numbers stand in front: with 101 entries the first is erased, and that order no
    // longer counts as credited.
    if (orders.size() > creditedOrdersKept)
        orders.erase(orders.begin(),
                     orders.begin() + static_cast<std::ptrdiff_t>(orders.size() - creditedOrdersKept));
    (*userData)["recharge"] = recharge;
    return write();
}
