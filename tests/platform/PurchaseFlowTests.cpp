/*
 * Follows a purchase from the request to the store, through the answer and its alert, to the
 * credit, the reported event and the consume call. The tests either hand a record straight to
 * PayManager::defaultCallback, or send a message to the receiver, run a frame and confirm the
 * alert. A result of 0 comes with a purchase record, a result of 1 with the text of a failure.
 * PayManager, UserData, WaitManager and UIManager hold static state, so the loops over cases reset
 * by hand what their checks read.
 */
#include "tests/platform/PurchaseScene.h"

#include <optional>
#include <utility>

namespace {

using Texts = std::vector<std::string>;

class PurchaseFlowTest : public PurchaseScene {};

TEST_F(PurchaseFlowTest, PurchaseAsksTheStoreWithANewOrderNumberBehindTheWaitOverlay) {
    // The order number is the installation's identifier, an underscore and the clock in whole
    // seconds, so 10'000 ms gives abc_10.
    Clock::setFixedNow(10'000);
    bool called = false;
    PayManager::Purchase(PayManager::getShopItemById(102),
                         [&called](int, const std::string&) { called = true; });
    Clock::useSystemNow();
    EXPECT_EQ(PayManager::orderNumber, "abc_10");
    EXPECT_TRUE(log.contains(LogLevel::Info, "购买订单号=abc_10"));
    EXPECT_EQ(host.calls.back(),
              (FakeHost::Call{"GooglePay", {std::string("sku.65"), std::string("abc_10")}}));
    EXPECT_TRUE(WaitManager::haveWait);
    EXPECT_TRUE(PayManager::purchasePending);
    ASSERT_TRUE(PayManager::payCallback);
    PayManager::payCallback(1, "x");
    EXPECT_TRUE(called) << "the purchase's callback receives its result";

    PayManager::storeAnswered("abc_9");
    EXPECT_TRUE(PayManager::purchasePending) << "a record of another order is no answer";
    // An answer that names no order settles whatever purchase is pending.
    PayManager::storeAnswered(std::nullopt);
    EXPECT_FALSE(PayManager::purchasePending);
}

TEST_F(PurchaseFlowTest, PurchasesInOneSecondOrAfterARestartGetNumbersOfTheirOwn) {
    Clock::setFixedNow(10'000);
    const auto buy = [] {
        PayManager::Purchase(PayManager::getShopItemById(102), [](int, const std::string&) {});
        return PayManager::orderNumber;
    };
    EXPECT_EQ(buy(), "abc_10");
    // The clock still says 10, which the last purchase took, so the number moves up by one.
    EXPECT_EQ(buy(), "abc_11") << "the same second";
    // A restart forgets the last number; the save still knows what it credited.
    PayManager::defaultCallback(0, purchaseRecord("abc_11", "sku.65"));
    PayManager::defaultCallback(0, purchaseRecord("abc_12", "sku.65"));
    PayManager::orderNumber.clear();
    EXPECT_EQ(buy(), "abc_10") << "never credited, so still free";
    PayManager::orderNumber.clear();
    // At 11 seconds the search starts at abc_11. The save holds abc_11 and abc_12 as credited, so
    // both are passed over and abc_13 is the first free number.
    Clock::setFixedNow(11'000);
    EXPECT_EQ(buy(), "abc_13");
    Clock::useSystemNow();
}

TEST_F(PurchaseFlowTest, InitSkuListSendsEveryProductInListOrderEvenNone) {
    PayManager::InitSkuList();
    // With no packs left the call must still go out, with an empty product list in place of no
    // call at all.
    PayManager::shopItemList.clear();
    PayManager::InitSkuList();
    const std::vector<FakeHost::Call> expected = {
        {"InitSku", {std::vector<std::string>{"sku.20", "sku.65"}, nullptr}},
        {"InitSku", {std::vector<std::string>{}, nullptr}},
    };
    EXPECT_EQ(std::vector<FakeHost::Call>(host.calls.end() - 2, host.calls.end()), expected);
}

// A record is a text whose pieces are joined by "_###_". The fourth piece is the order number and
// the fifth the product; pieces after that are ignored, and with fewer than five nothing is
// credited.
struct RecordCase {
    const char* name;
    std::string record;
    // Tickets credited; 0: none, and then the order is not consumed either.
    int64_t credited;
};

TEST_F(PurchaseFlowTest, DefaultHandlingCreditsByTheRecordsProductReportsFirstThenConsumes) {
    const RecordCase cases[] = {
        {"five pieces", "x_###_R_###_S_###_N1_###_sku.65", 65},
        {"seven pieces", "x_###_R_###_S_###_N2_###_sku.20_###_a_###_b", 20},
        {"four pieces", "x_###_R_###_S_###_N3", 0},
        {"unknown product", "x_###_R_###_S_###_N4_###_sku.999", 0},
        {"no order number", "x_###_R_###_S_###__###_sku.65", 0},
        {"lower-case product", "x_###_R_###_S_###_N6_###_SKU.65", 0},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The checks below read totals, so these start anew in each pass. The credited order
        // numbers stay, which is why the rows that name an order each use a different one: a
        // repeated number would be consumed without a credit.
        UserData::recharge = 0;
        host.calls.clear();
        sdk.events.clear();
        log.clear();
        // The overlay is put up first, so that the check after the call shows defaultCallback
        // taking it down, for a credit and for a refusal alike.
        WaitManager::StartWait();
        PayManager::defaultCallback(0, c.record);
        EXPECT_FALSE(WaitManager::haveWait);
        EXPECT_EQ(UserData::recharge, c.credited);
        if (c.credited) {
            // Three single letters and three separators of five characters come before the order
            // number: 3 + 15 = 18. N1 and N2 are two characters long.
            const std::string order = c.record.substr(18, 2);
            EXPECT_TRUE(log.contains(LogLevel::Info, "R,签名=S,订单号=" + order + ",道具=sku."));
            EXPECT_TRUE(log.contains(LogLevel::Info, "可以开分,增加票" + std::to_string(c.credited)));
            EXPECT_EQ(host.consumedOrders(), Texts{order});
            EXPECT_EQ(buyEvents(), Texts{std::to_string(c.credited)});
            EXPECT_EQ(sdk.events.at(0).parameters.at(2),
                      (std::pair<std::string, std::string>{"total_ticket_before", "0"}))
                << "reported before the credit";
            EXPECT_EQ(alert(), nullptr);
        } else {
            EXPECT_EQ(host.consumedOrders(), Texts{}) << "the store keeps the order for a later delivery";
            EXPECT_TRUE(buyEvents().empty());
            EXPECT_EQ(alertText(), PayManager::notCreditedMessage);
            EXPECT_TRUE(log.contains(LogLevel::Error, "not credited"));
        }
        // A window left open here would be found by alert() in the next pass.
        UIManager::CloseUI<UIAlert>();
        step();
    }
}

TEST_F(PurchaseFlowTest, TwoItemsWithOneProductCreditTheFirst) {
    // The pack is looked up by product in list order, so the result is 10, not 30 and not the sum
    // of 40.
    PayManager::shopItemList = {pack(101, 10, "sku.dup", "$1"), pack(102, 30, "sku.dup", "$2")};
    PayManager::defaultCallback(0, purchaseRecord("N", "sku.dup"));
    EXPECT_EQ(UserData::recharge, 10);
}

TEST_F(PurchaseFlowTest, CreditAndOrderNumberAreOneWriteAndAKnownOrderIsOnlyConsumed) {
    PayManager::defaultCallback(0, purchaseRecord("abc_1", "sku.65"));
    size_t writes = 0;
    // Each save logs a line with this prefix, so counting the lines counts the writes. With two
    // writes, a stop between them could leave the tickets saved without their order number, and
    // the order would be credited again.
    for (const auto& line : log.lines())
        writes += line.text.starts_with("保存到本地=");
    EXPECT_EQ(writes, 1u);
    const LocalSaveManager::Document saved = storedUserData();
    EXPECT_EQ(saved["recharge"], 65);
    EXPECT_EQ(saved["creditedOrders"], LocalSaveManager::Document::array({"abc_1"}));

    // UserData is set up again from the save that was just loaded, so the second delivery has to
    // be recognised by the stored order number.
    UserData::Init();
    PayManager::defaultCallback(0, purchaseRecord("abc_1", "sku.65"));
    EXPECT_EQ(UserData::recharge, 65) << "credited once";
    EXPECT_EQ(host.consumedOrders(), (Texts{"abc_1", "abc_1"})) << "and consumed again";
    // The repeated delivery is not reported as a second purchase.
    EXPECT_EQ(buyEvents(), Texts{"65"});
}

TEST_F(PurchaseFlowTest, CreditedOrdersKeepTheLastHundred) {
    // The orders run from abc_0 to abc_104. The list keeps 100 of them, so the five oldest go and
    // abc_5 comes first, while the tickets of all 105 remain: 2100.
    for (int i = 0; i < 105; ++i)
        PayManager::defaultCallback(0, purchaseRecord("abc_" + std::to_string(i), "sku.20"));
    const LocalSaveManager::Document orders = storedUserData()["creditedOrders"];
    ASSERT_EQ(orders.size(), LocalSaveManager::creditedOrdersKept);
    EXPECT_EQ(orders.front(), "abc_5");
    EXPECT_EQ(orders.back(), "abc_104");
    EXPECT_EQ(UserData::recharge, 105 * 20);
}

TEST_F(PurchaseFlowTest, FailureIsShownAndNothingIsCreditedOrConsumed) {
    WaitManager::StartWait();
    PayManager::defaultCallback(1, "Purchase failed,responseCode=7");
    EXPECT_FALSE(WaitManager::haveWait);
    EXPECT_EQ(alertText(), "Purchase failed,responseCode=7");
    EXPECT_EQ(UserData::recharge, 0);
    EXPECT_TRUE(host.consumedOrders().empty());
}

TEST_F(PurchaseFlowTest, SuccessIsHandedOnOnlyWhenTheAlertIsConfirmed) {
    sendToReceiver("GooglePayResult", purchaseRecord("abc_1", "sku.65"));
    step();
    EXPECT_EQ(alertText(), "Purchase successfully!");
    // The message has opened the alert and nothing more. Until the confirm the order is neither
    // credited nor consumed.
    EXPECT_EQ(UserData::recharge, 0);
    confirm();
    EXPECT_EQ(UserData::recharge, 65);
    EXPECT_EQ(host.consumedOrders(), Texts{"abc_1"});
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(PurchaseFlowTest, ConfirmGoesToTheReceiverRegisteredThen) {
    std::vector<std::pair<int, std::string>> received;
    sendToReceiver("GooglePayResult", purchaseRecord("abc_1", "sku.65"));
    step();
    // The callback is set while the alert is already open. That it gets the record shows that the
    // alert looks for a receiver when it is confirmed, not when the message came in.
    PayManager::payCallback = [&received](int result, const std::string& text) {
        received.emplace_back(result, text);
    };
    confirm();
    EXPECT_EQ(received, (std::vector<std::pair<int, std::string>>{{0, purchaseRecord("abc_1", "sku.65")}}));
    EXPECT_EQ(UserData::recharge, 0) << "the receiver hands it back itself";
}

TEST_F(PurchaseFlowTest, TwoResultsBeforeTheConfirmHandOnOnlyTheSecond) {
    // Both messages arrive before a frame runs. The second result takes the place of the first, so
    // the confirm credits 65 tickets and not 85.
    sendToReceiver("GooglePayResult", purchaseRecord("abc_1", "sku.20"));
    sendToReceiver("GooglePayResult", purchaseRecord("abc_2", "sku.65"));
    step();
    // Counting the windows shows that a second alert was not opened on top of the first.
    EXPECT_EQ(std::ranges::count_if(
                  UIManager::s_lisWindows,
                  [](const Ref<UIWindow>& window) { return dynamic_cast<UIAlert*>(window.get()); }),
              1);
    confirm();
    EXPECT_EQ(UserData::recharge, 65);
    EXPECT_EQ(host.consumedOrders(), Texts{"abc_2"}) << "the first order comes back at the next query";
}

TEST_F(PurchaseFlowTest, RecordThatCannotBeCreditedIsNoSuccess) {
    // No pack sells sku.999, and this is found out before the alert is shown, so the user never
    // reads that the purchase succeeded. Confirming the alert then changes nothing.
    sendToReceiver("GooglePayResult", purchaseRecord("abc_1", "sku.999"));
    step();
    EXPECT_EQ(alertText(), PayManager::notCreditedMessage);
    EXPECT_TRUE(log.contains(LogLevel::Error, "sku.999"));
    confirm();
    EXPECT_EQ(UserData::recharge, 0);
    EXPECT_TRUE(host.consumedOrders().empty());
}

// A message to the receiver, its payload, and the text that comes of it. GooglePayFailed adds its
// payload to the text, GooglePayError leaves it out.
struct FailureCase {
    const char* method;
    const char* payload;
    const char* shown;
};

TEST_F(PurchaseFlowTest, FailuresReachTheReceiverOrTheDefaultHandling) {
    const FailureCase cases[] = {
        {"GooglePayFailed", "7", "Purchase failed,responseCode=7"},
        {"GooglePayFailed", "", "Purchase failed,responseCode="},
        {"GooglePayError", "ignored", "Purchase error!"},
    };
    for (const FailureCase& c : cases) {
        // With a receiver the text goes there with result 1. Without one the default handling
        // shows it in an alert and ends the wait.
        for (const bool withReceiver : {true, false}) {
            SCOPED_TRACE(std::string(c.method) + "(" + c.payload + ")" +
                         (withReceiver ? " to a receiver" : ""));
            std::optional<std::pair<int, std::string>> received;
            // The callback of an earlier pass refers to that pass's own local variable, which no
            // longer exists, so it must be gone before a message is sent.
            PayManager::payCallback = nullptr;
            if (withReceiver)
                PayManager::payCallback = [&received](int result, const std::string& text) {
                    received = {result, text};
                };
            WaitManager::StartWait();
            sendToReceiver(c.method, c.payload);
            step();
            if (withReceiver) {
                EXPECT_EQ(received, (std::pair<int, std::string>{1, c.shown}));
            } else {
                EXPECT_EQ(alertText(), c.shown);
                EXPECT_FALSE(WaitManager::haveWait);
            }
            UIManager::CloseUI<UIAlert>();
            // The pass with a receiver does not check the overlay, so it is ended here for the
            // next one.
            WaitManager::EndWait();
            step();
        }
    }
}

} // namespace
