#pragma once

#include <cstdint>
#include <string>

// One ticket pack of the price list.
struct ShopItem {
    int32_t id = 0;
    // Tickets one purchase credits.
    int32_t itemAmount = 0;
    // The store's product identifier.
    std::string itemId;
    // The price as shown and reported.
    std::string priceStr;
};
