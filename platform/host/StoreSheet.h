#pragma once

#include "engine/core/Object.h"

#include <functional>
#include <string>

class Node;

// The sandbox store's purchase sheet, which stands for the phone's own billing
// screen: drawn by the host on a canvas of its own above the app, in the
// store's look rather than the app's, with the product, its price, Buy and
// Cancel. Escape or Back cancels it, before any window of the app sees the
// key. Its nodes go when it does.
class StoreSheet {
public:
    static constexpr const char* rootName = "StoreSheet";

    struct Product {
        std::string productId;
        std::string title;
        std::string price;
    };

    StoreSheet(const Product& product, std::function<void()> onBuy, std::function<void()> onCancel);
    ~StoreSheet();
    StoreSheet(const StoreSheet&) = delete;
    StoreSheet& operator=(const StoreSheet&) = delete;

    Node* root() const;

private:
    Ref<Node> m_root;
    int m_keyFilter = 0;
};
