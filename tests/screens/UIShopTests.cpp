/*
 * Plays purchases through the shop screen against a recording host. A tap on a row asks the host
 * for a purchase, the store's answer comes back as a message to the receiver, and confirming the
 * success alert credits the tickets, consumes the order and starts the reward: icons that fly and
 * a balance that counts up. The tests follow that path and its breaks, such as a closed shop, a
 * failed save or a repeated order. They read the outcome from the shared UserData and PayManager
 * state, the host's record and the shop's `buying` flag, which is up while a reward runs.
 */
#include "core/GameData.h"
#include "core/IGlobal.h"
#include "economy/LocalSaveManager.h"
#include "economy/UserData.h"
#include "engine/core/Node.h"
#include "engine/res/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiNode.h"
#include "platform/Native.h"
#include "platform/NativeReceiver.h"
#include "platform/NativeSender.h"
#include "platform/PayManager.h"
#include "screens/UIShop.h"
#include "tests/platform/AppTestState.h"
#include "tests/platform/AppflyerManagerRecordingSdk.h"
#include "tests/platform/FakeHost.h"
#include "tests/ui/framework/WindowScene.h"
#include "ui/framework/UIAlert.h"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

// The shop opened from its template over an opener of its own (a ticket icon
// and a balance text at the top right), with the shipped price list, the
// shared atlas and a recording host.
class UIShopTest : public WindowScene {
protected:
    // The receiver, the price list and the atlas are set before the shop opens. The list is read
    // anew for each test, because one of them removes a pack from it.
    void SetUp() override {
        WindowScene::SetUp();
        IGlobal::uuid = "abc";
        NativeReceiver::Init();
        NativeSender::Init();
        Native::Init();
        PayManager::shopItemList =
            PayManager::readShopItems(Resources::loadText(PayManager::configPath), PayManager::configPath);
        PayManager::storePublicKey = testStorePublicKey();
        GameData::atlas1 = Resources::loadAtlas("Atlas/atlas1");
        Node* opener = Canvas::create("Opener")->node();
        icon = UiNode::create("icon", opener);
        RectTransform::of(icon.get())->setAnchors({1, 1}, {1, 1});
        RectTransform::of(icon.get())->setAnchoredPosition({-100, -100});
        balance = UiNode::create("balance", opener)->addComponent<Text>();
        balance->setText("0");
        // Keeps the text from catching a tap meant for the shop.
        balance->setRaycastTarget(false);
        // The shop is given the opener's own icon and text, so the reward writes its count into
        // `balance`, which outlives the shop.
        shop = dynamic_cast<UIShop*>(UIManager::OpenUI("UIShop", Args{icon, balance}));
        ASSERT_TRUE(shop);
        runSeconds(0.5);
    }

    // n counts from 1 to 4; any other value would index outside the array.
    Node* row(int n) const {
        return std::array{shop->item1, shop->item2, shop->item3, shop->item4}[n - 1].get();
    }
    // A running total, so a tap that was ignored shows as an unchanged number.
    size_t purchasesAsked() const {
        return static_cast<size_t>(std::ranges::count(host.methods(), std::string("GooglePay")));
    }
    // The store's success for the purchase started last, confirmed by the user.
    void succeed(const std::string& product) {
        // orderNumber belongs to the purchase asked for last, so a row must have been tapped
        // before this is called.
        succeedWith(purchaseRecord(PayManager::orderNumber, product));
    }
    // The first step lets the alert open, doAction confirms it, and the second step lets the
    // outcome show. A failed ASSERT_TRUE leaves only this helper; the calling test goes on with
    // the failure recorded.
    void succeedWith(const std::string& purchase) {
        sendToReceiver("GooglePayResult", purchase);
        step();
        UIAlert* alert = UIManager::GetWindow<UIAlert>();
        ASSERT_TRUE(alert) << "no success alert";
        alert->doAction();
        step();
    }
    // The store's notice that orders of earlier runs follow, confirmed.
    void redeliver() {
        sendToReceiver("notifyUnfinishedOrder", "");
        step();
        UIManager::GetWindow<UIAlert>()->doAction();
        step();
    }
    // Icons still waiting for their launch are inactive but counted. One already marked for
    // destruction can still hang on the canvas, so it is left out.
    std::vector<Node*> flyingIcons() const {
        std::vector<Node*> icons;
        for (size_t i = 0; i < UIRoot::m_EffectCanvas->childCount(); ++i)
            if (Node* child = UIRoot::m_EffectCanvas->child(i);
                child->name() == "flyTemp" && !child->destroyPending())
                icons.push_back(child);
        return icons;
    }
    // 30 frames make a second, rounded to the nearest frame: 0.5 s runs 15.
    void runSeconds(double seconds) { step(static_cast<int>(seconds * 30 + 0.5)); }

    AppTestState state;
    FakeHost host;
    AppflyerManagerRecordingSdk sdk;
    Ref<Node> icon;
    Ref<Text> balance;
    // Turns false once the window is destroyed, which a test uses to see that the shop is really
    // gone.
    Ref<UIShop> shop;
};

// `shown` lists the texts in order, with repeats in a row taken as one.
struct CountCase {
    int64_t from;
    int64_t to;
    Texts shown;
};

// The step is a tenth of the difference, rounded down, and at least 1. For 65 it is 6, so nine
// ticks reach 54 and the tenth shows 65 instead of 60. For 5 it is 1, so the target stands after
// five ticks, yet the callback still waits for the tenth.
TEST_F(UIShopTest, CountUpStepsByATenthOrByOneThenShowsTheTarget) {
    const CountCase cases[] = {
        {7, 12, {"8", "9", "10", "11", "12"}},
        {7, 57, {"12", "17", "22", "27", "32", "37", "42", "47", "52", "57"}},
        {0, 65, {"6", "12", "18", "24", "30", "36", "42", "48", "54", "65"}},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.to - c.from);
        // No count produces this text, so a first tick later than the first frame would show up as
        // an extra entry.
        balance->setText("-");
        int done = 0;
        // Raised by hand, as no purchase runs here, to see that the end of the count lowers it.
        shop->buying = true;
        shop->changeNumber(balance, c.from, c.to, [&done] { ++done; });
        Texts shown;
        for (int frame = 0; frame < 40; ++frame) {
            step();
            if (shown.empty() || shown.back() != balance->text())
                shown.push_back(balance->text());
            // 25 frames have run by now, about 0.83 s.
            if (frame == 24) {
                EXPECT_EQ(done, 0) << "the end comes with the tenth tick, at 0.9 s";
            }
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(shop->buying);
    }
}

TEST_F(UIShopTest, RewardFliesTenIconsAndCountsUpFromBeforeACreditAlreadyOnDisk) {
    tap(row(2));
    ASSERT_EQ(purchasesAsked(), 1u);
    EXPECT_EQ(host.calls.back().args.at(0), HostArg(std::string("velnor.tickets.70")));
    succeed("velnor.tickets.70");
    EXPECT_EQ(UserData::recharge, 70) << "credited on confirmation";
    EXPECT_TRUE(LocalSaveManager::isOrderCredited(PayManager::orderNumber));
    EXPECT_EQ(host.consumedOrders(), Texts{PayManager::orderNumber}) << "and consumed once it is on disk";
    EXPECT_EQ(balance->text(), "0") << "the count-up starts from before the credit";
    EXPECT_TRUE(shop->buying);
    const std::vector<Node*> icons = flyingIcons();
    ASSERT_EQ(icons.size(), 10u);
    EXPECT_EQ(std::ranges::count_if(icons, [](Node* n) { return n->activeSelf(); }), 1)
        << "launched 0.1 s apart";
    // Nine of the ten icons have not been launched yet, so the last one still stands at the start.
    const Vec2 start = RectTransform::of(icons.back())->worldPosition();
    EXPECT_NEAR(start.y, RectTransform::of(row(2))->worldRect().center().y, 1) << "from the clicked row";

    tap(row(1));
    EXPECT_EQ(purchasesAsked(), 1u) << "rows are ignored during the reward";
    // The count itself takes 0.9 s. It is under way at 1.0 s and over by 1.8 s, so it begins while
    // icons are still to fly or flying.
    runSeconds(1.0);
    EXPECT_NE(balance->text(), "0") << "counting up";
    EXPECT_NE(balance->text(), "70");
    runSeconds(0.8);
    EXPECT_EQ(balance->text(), "70");
    EXPECT_EQ(UserData::recharge, 70);
    EXPECT_EQ(host.consumedOrders().size(), 1u);
    EXPECT_FALSE(shop->buying);
    EXPECT_TRUE(flyingIcons().empty());

    tap(row(1));
    EXPECT_EQ(purchasesAsked(), 2u) << "a new purchase once the count-up has ended";
}

// Only a result credited now is rewarded: neither one credited before nor one
// whose credit could not be saved counts the balance up.
TEST_F(UIShopTest, NoCountUpForAnOrderCreditedBeforeOrACreditNotSaved) {
    // Credits the order without the shop, as an earlier run would have done.
    PayManager::defaultCallback(0, purchaseRecord("abc_old", "velnor.tickets.70"));
    // Forgets the first consumption, so the one found below comes from the second delivery.
    host.calls.clear();
    balance->setText("70");
    redeliver();
    sendToReceiver("GooglePayResult", purchaseRecord("abc_old", "velnor.tickets.70"));
    step();
    EXPECT_EQ(UIManager::GetWindow<UIAlert>(), nullptr) << "no success for an order credited before";
    // Consumed although nothing is credited again: the balance stays at 70.
    EXPECT_EQ(host.consumedOrders(), Texts{"abc_old"});
    EXPECT_TRUE(flyingIcons().empty());
    EXPECT_EQ(UserData::recharge, 70);

    tap(row(2));
    // Set after the tap, so the purchase is asked for as usual and only the saving of its credit
    // fails.
    state.refuseWrites(true);
    succeed("velnor.tickets.70");
    EXPECT_FALSE(shop->buying);
    EXPECT_TRUE(flyingIcons().empty());
    EXPECT_EQ(balance->text(), "70");
    EXPECT_EQ(UIManager::GetWindow<UIAlert>()->content->text(), PayManager::notSavedMessage);
    // The new order is not consumed, so it stays with the store while its credit is not on disk.
    EXPECT_EQ(host.consumedOrders(), Texts{"abc_old"});
    state.refuseWrites(false);
}

TEST_F(UIShopTest, RowsAreIgnoredWhileAPurchaseIsPendingAndAMissingPackBuysNothing) {
    tap(row(2));
    sendToReceiver("notifyUnfinishedOrder", "");
    step();
    EXPECT_FALSE(WaitManager::haveWait) << "the alert ended the wait overlay";
    // Closed without being confirmed; the purchase stays pending, and the next tap on a row is
    // ignored.
    UIManager::CloseUI<UIAlert>();
    step();
    tap(row(1));
    EXPECT_EQ(purchasesAsked(), 1u);
    // The failure ends the pending purchase, so rows answer again.
    sendToReceiver("GooglePayFailed", "1");
    step();
    EXPECT_EQ(UIManager::GetWindow<UIAlert>()->content->text(), "Purchase failed,responseCode=1");
    UIManager::CloseUI<UIAlert>();
    step();

    // Row 3 sells pack 103, which is now absent from the list.
    std::erase_if(PayManager::shopItemList, [](const auto& item) { return item->id == 103; });
    log.clear();
    tap(row(3));
    EXPECT_EQ(purchasesAsked(), 1u);
    // Tells this case from a tap ignored as pending, which would leave the purchase count the
    // same.
    EXPECT_TRUE(log.contains(LogLevel::Error, "no item 103"));
}

TEST_F(UIShopTest, ShopClosedWhilePendingLeavesTheCreditToTheDefaultHandling) {
    tap(row(2));
    shop->CloseUI();
    step();
    // The alert still comes up with the shop closed, and confirming it credits the order.
    succeed("velnor.tickets.70");
    EXPECT_EQ(UserData::recharge, 70) << "credited at once, without a reward";
    EXPECT_TRUE(flyingIcons().empty());
    EXPECT_EQ(host.consumedOrders().size(), 1u);
}

TEST_F(UIShopTest, RewardRunsToItsEndWhenTheShopClosesDuringIt) {
    tap(row(2));
    succeed("velnor.tickets.70");
    // Stops partway through the reward, before the count can have ended.
    runSeconds(0.5);
    shop->CloseUI();
    runSeconds(2.0);
    // The window is gone, yet the count reaches 70 and the icons are cleared, so the reward does
    // not depend on the shop's node.
    EXPECT_FALSE(shop);
    EXPECT_EQ(UserData::recharge, 70);
    EXPECT_EQ(host.consumedOrders().size(), 1u);
    EXPECT_EQ(balance->text(), "70");
    EXPECT_TRUE(flyingIcons().empty());
}

TEST_F(UIShopTest, SuccessDuringARewardIsCreditedAtOnceAndTheRewardEndsOnBoth) {
    tap(row(2));
    const std::string first = PayManager::orderNumber;
    succeed("velnor.tickets.70");
    redeliver();
    // The second credit lands during the first reward: 70 + 20 = 90, and the running count must
    // end there and not on 70.
    succeedWith(purchaseRecord("abc_old", "velnor.tickets.20"));
    EXPECT_EQ(UserData::recharge, 90);
    EXPECT_EQ(host.consumedOrders(), (Texts{first, "abc_old"}));
    runSeconds(2.0);
    EXPECT_EQ(balance->text(), "90");
    EXPECT_TRUE(flyingIcons().empty());
}

TEST_F(UIShopTest, SuccessWithNoRowClickedFliesFromTheCentreWithTheRecordsPack) {
    redeliver();
    // No row was tapped, so the amount can come only from the product in the record.
    succeedWith(purchaseRecord("abc_old", "velnor.tickets.150"));
    const std::vector<Node*> icons = flyingIcons();
    ASSERT_EQ(icons.size(), 10u);
    const Vec2 centre = RectTransform::of(shop->node())->worldRect().center();
    EXPECT_NEAR(RectTransform::of(icons.front())->worldPosition().x, centre.x, 1);
    EXPECT_NEAR(RectTransform::of(icons.front())->worldPosition().y, centre.y, 1);
    runSeconds(2.0);
    EXPECT_EQ(balance->text(), "150");
    EXPECT_EQ(UserData::recharge, 150);
}

TEST_F(UIShopTest, RecordThatCannotBeCreditedGetsNoRewardAndStaysWithTheStore) {
    // Handed straight to the shop's callback, with a product that the price list does not have.
    shop->payResult(0, purchaseRecord("abc_1", "velnor.tickets.999"));
    step();
    EXPECT_FALSE(shop->buying);
    EXPECT_TRUE(flyingIcons().empty());
    EXPECT_EQ(UIManager::GetWindow<UIAlert>()->content->text(), PayManager::notCreditedMessage);
    // An order that is not credited must not be consumed, or the store would no longer hold it.
    EXPECT_TRUE(host.consumedOrders().empty());
}

} // namespace
