#pragma once

#include "engine/core/Args.h"
#include "engine/core/Object.h"
#include "ui/framework/UIWindow.h"

#include <cstdint>
#include <functional>
#include <string>

class Node;
class Text;
struct PointerEvent;

// The ticket shop: four pack rows, each buying the price-list item 100 + its
// number through the store. A confirmed purchase is credited through the
// purchase flow at once, and one credited now (on disk, then consumed) plays
// the reward: ten ticket icons fly from the row to the opener's ticket icon
// and the opener's balance counts up from before the credit to after it. The
// icons and the count-up do not belong to the shop, so a reward that has
// started runs to its end when the shop is closed meanwhile.
//
// Opened with [the opener's ticket icon (Ref<Node>), the opener's balance text (Ref<Text>)].
class UIShop : public UIWindow {
public:
    static constexpr const char* iconSprite = "shop_icon_ticket1";
    static constexpr int iconCount = 10;

    Ref<Node> item1;
    Ref<Node> item2;
    Ref<Node> item3;
    Ref<Node> item4;
    // The sheet that holds the rows; shown once the shop is on its layer, so
    // that it slides in from its place there.
    Ref<Node> shop_sheet;
    Ref<Node> flyToTarget;
    Ref<Text> numberTarget;
    // From the start of a reward until its count-up has ended.
    bool buying = false;
    // The row last clicked, while its purchase waits for its result.
    Ref<Node> currentItemOnUI;
    // The record of the reward playing last.
    std::string purchaseData;

    void ShowUI(const Args& paramArr, std::function<void()> callback) override;
    void OnBtnClick(PointerEvent& event);
    // 0 and a purchase record, or another value and the message to show.
    void payResult(int result, const std::string& msg);
    // The reward for a credit of `addValue` tickets just made, with the icons
    // starting at `fromObj`.
    void flyItemAfterBuy(int32_t addValue, Node* fromObj);
    // Ten steps 0.1 s apart from `from` towards `to` in `target`, then `to`
    // and `callback`.
    void changeNumber(const Ref<Text>& target, int64_t from, int64_t to, std::function<void()> callback);

    // The price-list id that the row buys; 0 for a node that is no row.
    int32_t itemIdOf(const Node* row) const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    // The result receiver of this shop; results that arrive after it is gone
    // go to the default handling.
    std::function<void(int, const std::string&)> receiver();
    // Shows the balance and ends `buying`, whether or not the shop is still open.
    std::function<void()> endOfReward();
    // The count-up on its own: owned by nothing, it runs to its end.
    static void countTo(const Ref<Text>& target, int64_t from, int64_t to, std::function<void()> done);
    // The order number of the purchase the clicked row started.
    std::string m_rowOrder;
};
