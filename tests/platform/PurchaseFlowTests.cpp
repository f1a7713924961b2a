/*
 * Purchases run here against a recording host, and the tests follow them from the store request to
 * the alert, the balance, the saved order number, the consume call and the reported event. A
 * record reaches the credit in two ways: a test calls the default handling directly, or sends a
 * host message, steps the engine and confirms the success alert. The message path also checks that
 * the order is known to the app, while the direct one checks only the record itself. A credit is
 * stored together with its order number before the order is consumed, so a repeated delivery is
 * consumed but not credited twice.
 */
#include "tests/platform/PurchaseScene.h"

#include <optional>
#include <utility>

namespace {

using Texts = std::vector<std::string>;

class PurchaseFlowTest : public PurchaseScene {};

TEST_F(PurchaseFlowTest, PurchaseAsksTheStoreWithANewOrderNumberBehindTheWaitOverlay) {
    // The clock counts in milliseconds and order numbers in seconds: installation "abc" at 10,000
    // ms gives "abc_10".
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
    // A std::function cannot be compared with the one passed in, so it is called and the flag
    // shows whether it leads there.
    PayManager::payCallback(1, "x");
    EXPECT_TRUE(called) << "the purchase's callback receives its result";

    PayManager::storeAnswered("abc_9");
    EXPECT_TRUE(PayManager::purchasePending) << "a record of another order is no answer";
    // Without an order number the answer ends whichever purchase is pending.
    PayManager::storeAnswered(std::nullopt);
    EXPECT_FALSE(PayManager::purchasePending);
}

TEST_F(PurchaseFlowTest, PurchasesInOneSecondOrAfterARestartGetNumbersOfTheirOwn) {
    Clock::setFixedNow(10'000);
    // Hides the fixture's helper of the same name. It returns a copy of the number, so clearing
    // PayManager::orderNumber later does not touch it.
    const auto buy = [] {
        PayManager::Purchase(PayManager::getShopItemById(102), [](int, const std::string&) {});
        return PayManager::orderNumber;
    };
    EXPECT_EQ(buy(), "abc_10");
    EXPECT_EQ(buy(), "abc_11") << "the same second";
    // A restart forgets the last number; the save still knows what it credited.
    PayManager::defaultCallback(0, purchaseRecord("abc_11", "sku.65"));
    // abc_12 was never issued here, but the direct call credits it all the same, which puts two
    // successive numbers into the save.
    PayManager::defaultCallback(0, purchaseRecord("abc_12", "sku.65"));
    PayManager::orderNumber.clear();
    EXPECT_EQ(buy(), "abc_10") << "never credited, so still free";
    PayManager::orderNumber.clear();
    Clock::setFixedNow(11'000);
    // Second 11 would give abc_11, but the save lists 11 and 12 as credited, so the count moves on
    // to 13. The last number was cleared, so only the save can cause this.
    EXPECT_EQ(buy(), "abc_13");
    Clock::useSystemNow();
}

TEST_F(PurchaseFlowTest, InitSkuListSendsEveryProductInListOrderEvenNone) {
    PayManager::InitSkuList();
    PayManager::shopItemList.clear();
    PayManager::InitSkuList();
    const std::vector<FakeHost::Call> expected = {
        {"InitSku", {std::vector<std::string>{"sku.20", "sku.65"}, nullptr}},
        {"InitSku", {std::vector<std::string>{}, nullptr}},
    };
    // Only the last two calls are compared, because set-up may already have called the host.
    EXPECT_EQ(std::vector<FakeHost::Call>(host.calls.end() - 2, host.calls.end()), expected);
}

// A record that earns nothing ends in one of two ways: a malformed one is refused with no alert,
// while a properly signed one whose product is not in the price list shows a message.
struct RecordCase {
    const char* name;
    std::string record;
    // Tickets credited; 0: none, and then the order is not consumed either.
    int64_t credited;
    // The alert shown for a record not credited; none for one refused outright.
    std::optional<std::string_view> shown;
};

TEST_F(PurchaseFlowTest, DefaultHandlingCreditsBySignedProductReportsAndConsumesOnceStored) {
    const std::string receipt = storeReceipt("N4", "sku.65");
    // A record has five pieces: host, receipt, signature, order and product. Further pieces are
    // ignored, so the seven-piece record still credits 20, while four are too few. Products are
    // matched with their case, so SKU.65 is not sku.65.
    const RecordCase cases[] = {
        {"five pieces", purchaseRecord("N1", "sku.65"), 65, {}},
        {"seven pieces", purchaseRecord("N2", "sku.20") + "_###_a_###_b", 20, {}},
        {"four pieces", "x_###_R_###_S_###_N3", 0, {}},
        {"no order number", joinRecord(receipt, testStoreSignature(receipt), "", "sku.65"), 0, {}},
        {"unknown product", purchaseRecord("N5", "sku.999"), 0, PayManager::notCreditedMessage},
        {"lower-case product", purchaseRecord("N6", "SKU.65"), 0, PayManager::notCreditedMessage},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The checks below expect exact totals, so each round starts from zero. The credited order
        // numbers stay in the save, which is why each row that could be credited has a number of
        // its own.
        UserData::recharge = 0;
        host.calls.clear();
        sdk.events.clear();
        log.clear();
        WaitManager::StartWait();
        PayManager::defaultCallback(0, c.record);
        // The wait overlay must go whatever the outcome, or a refused record would leave the
        // player behind it.
        EXPECT_FALSE(WaitManager::haveWait);
        EXPECT_EQ(UserData::recharge, c.credited);
        if (c.credited) {
            // The fourth piece, after "host", the receipt and its signature: a
            // signature may itself begin with the order numbers' "N".
            size_t at = 0;
            // Each pass moves just past the next separator, which is five characters long. In
            // "host_###_R_###_S_###_N1_###_sku.65" the three passes stop at R, S and N1.
            for (int piece = 0; piece < 3; ++piece)
                at = c.record.find("_###_", at) + 5;
            const std::string order = c.record.substr(at, c.record.find("_###_", at) - at);
            EXPECT_TRUE(log.contains(LogLevel::Info, ",订单号=" + order + ",道具=sku."));
            EXPECT_TRUE(log.contains(LogLevel::Info, "可以开分,增加票" + std::to_string(c.credited)));
            EXPECT_EQ(host.consumedOrders(), Texts{order});
            EXPECT_EQ(buyEvents(), Texts{std::to_string(c.credited)});
            // The balance was set to 0 at the top of the round, so one read after the credit would
            // show 65 in the first row.
            EXPECT_EQ(sdk.events.at(0).parameters.at(2),
                      (std::pair<std::string, std::string>{"total_ticket_before", "0"}))
                << "with the balance from before the credit";
            EXPECT_EQ(alert(), nullptr);
        } else {
            EXPECT_EQ(host.consumedOrders(), Texts{}) << "the store keeps the order for a later delivery";
            EXPECT_TRUE(buyEvents().empty());
            EXPECT_EQ(alert() ? std::optional<std::string>(alertText()) : std::nullopt,
                      c.shown ? std::optional<std::string>(*c.shown) : std::nullopt);
            EXPECT_EQ(log.count(LogLevel::Error), 1);
        }
        // The alert is closed and a frame run, so the next row does not read this one's message.
        UIManager::CloseUI<UIAlert>();
        step();
    }
}

TEST_F(PurchaseFlowTest, TwoItemsWithOneProductCreditTheFirst) {
    PayManager::shopItemList = {pack(101, 10, "sku.dup", "$1"), pack(102, 30, "sku.dup", "$2")};
    PayManager::defaultCallback(0, purchaseRecord("N", "sku.dup"));
    // The order of the list decides: the result is 10, neither the second item's 30 nor the sum of
    // 40.
    EXPECT_EQ(UserData::recharge, 10);
}

TEST_F(PurchaseFlowTest, CreditAndOrderNumberAreOneWriteAndAKnownOrderIsOnlyConsumed) {
    PayManager::defaultCallback(0, purchaseRecord("abc_1", "sku.65"));
    size_t writes = 0;
    // Each save logs a line with this beginning, so counting them counts the writes. With two
    // writes, a failure between them could store a credit without its order number, and the next
    // delivery would credit it again.
    for (const auto& line : log.lines())
        writes += line.text.starts_with("保存到本地=");
    EXPECT_EQ(writes, 1u);
    const LocalSaveManager::Document saved = storedUserData();
    EXPECT_EQ(saved["recharge"], 65);
    EXPECT_EQ(saved["creditedOrders"], LocalSaveManager::Document::array({"abc_1"}));

    // storedUserData has just read the save back from the preference store, so the repeated order
    // is recognised by what was stored.
    UserData::Init();
    PayManager::defaultCallback(0, purchaseRecord("abc_1", "sku.65"));
    EXPECT_EQ(UserData::recharge, 65) << "credited once";
    EXPECT_EQ(host.consumedOrders(), (Texts{"abc_1", "abc_1"})) << "and consumed again";
    EXPECT_EQ(buyEvents(), Texts{"65"});
}

TEST_F(PurchaseFlowTest, CreditedOrdersKeepTheLastHundred) {
    for (int i = 0; i < 105; ++i)
        PayManager::defaultCallback(0, purchaseRecord("abc_" + std::to_string(i), "sku.20"));
    // Orders 0 to 104 are credited and the oldest five numbers dropped, leaving 5 to 104. Only the
    // list of numbers is cut, not the balance, which counts all 105 credits.
    const LocalSaveManager::Document orders = storedUserData()["creditedOrders"];
    ASSERT_EQ(orders.size(), LocalSaveManager::creditedOrdersKept);
    EXPECT_EQ(orders.front(), "abc_5");
    EXPECT_EQ(orders.back(), "abc_104");
    EXPECT_EQ(UserData::recharge, 105 * 20);
}

TEST_F(PurchaseFlowTest, FailureIsShownAndNothingIsCreditedOrConsumed) {
    // Started by hand, because calling the default handling directly skips Purchase, which would
    // have raised the overlay.
    WaitManager::StartWait();
    PayManager::defaultCallback(1, "Purchase failed,responseCode=7");
    EXPECT_FALSE(WaitManager::haveWait);
    EXPECT_EQ(alertText(), "Purchase failed,responseCode=7");
    EXPECT_EQ(UserData::recharge, 0);
    EXPECT_TRUE(host.consumedOrders().empty());
}

TEST_F(PurchaseFlowTest, SuccessIsHandedOnOnlyWhenTheAlertIsConfirmed) {
    // The helper passes an empty callback, so confirming the alert falls through to the default
    // handling. The purchase also makes this order one that the receiver accepts.
    const std::string order = buy(102);
    sendToReceiver("GooglePayResult", purchaseRecord(order, "sku.65"));
    step();
    EXPECT_EQ(alertText(), "Purchase successfully!");
    EXPECT_EQ(UserData::recharge, 0);
    confirm();
    EXPECT_EQ(UserData::recharge, 65);
    EXPECT_EQ(host.consumedOrders(), Texts{order});
    EXPECT_EQ(alert(), nullptr);
}

TEST_F(PurchaseFlowTest, ConfirmGoesToTheReceiverRegisteredThen) {
    std::vector<std::pair<int, std::string>> received;
    const std::string order = buy(102);
    sendToReceiver("GooglePayResult", purchaseRecord(order, "sku.65"));
    step();
    // Registered after the alert has opened and before it is confirmed, so the callback must be
    // looked up at the confirmation and not when the message arrives.
    PayManager::payCallback = [&received](int result, const std::string& text) {
        received.emplace_back(result, text);
    };
    confirm();
    EXPECT_EQ(received, (std::vector<std::pair<int, std::string>>{{0, purchaseRecord(order, "sku.65")}}));
    EXPECT_EQ(UserData::recharge, 0) << "the receiver hands it back itself";
}

// Results waiting together are each confirmed and credited in turn, and one
// that cannot be credited holds back none of the others, before it or after.
TEST_F(PurchaseFlowTest, EveryWaitingOrderIsCreditedInOneStartWhateverWaitsBesideIt) {
    const std::vector<std::pair<const char*, Texts>> cases = {
        {"two paid orders", {"sku.20", "sku.65"}},
        {"a good order behind one no longer sold", {"sku.999", "sku.65"}},
        {"a good order before one no longer sold", {"sku.65", "sku.999", "sku.20"}},
    };
    // Runs on across the cases, giving orders 1 and 2, then 3 and 4, then 5 to 7. The save
    // outlives resetStart, so a reused number would count as credited before.
    int run = 0;
    for (const auto& [name, products] : cases) {
        SCOPED_TRACE(name);
        resetStart();
        // These orders were not bought in this run. The notice announces that the store delivers
        // old orders again, and without it the receiver would refuse them.
        sendToReceiver("notifyUnfinishedOrder", "");
        Texts orders;
        int64_t paid = 0;
        for (const std::string& product : products) {
            orders.push_back("abc_" + std::to_string(++run));
            sendToReceiver("GooglePayResult", purchaseRecord(orders.back(), product));
            // A product that is not in the list has no item and adds nothing to the expected sum.
            if (const auto item = PayManager::getShopItemByItemId(product))
                paid += item->itemAmount;
        }
        step();
        // The same orders delivered again while they wait add nothing.
        for (size_t i = 0; i < orders.size(); ++i)
            sendToReceiver("GooglePayResult", purchaseRecord(orders[i], products[i]));
        step();
        Texts shown;
        // The limit ends the loop should a confirmed alert keep coming back; no case has more than
        // three orders and the notice.
        while (alert() && shown.size() < 10) {
            shown.push_back(alertText());
            confirm();
        }
        EXPECT_EQ(UserData::recharge, paid);
        Texts consumed;
        // Expected in the order of delivery, with the orders that cannot be credited left out, so
        // they stay with the store.
        for (size_t i = 0; i < orders.size(); ++i)
            if (products[i] != "sku.999")
                consumed.push_back(orders[i]);
        EXPECT_EQ(host.consumedOrders(), consumed);
        // An order no longer sold shows the not-credited message in place of the success, so the
        // two counts add up to the number of orders.
        EXPECT_EQ(std::ranges::count(shown, "Purchase successfully!"), static_cast<long>(consumed.size()));
        EXPECT_EQ(std::ranges::count(shown, std::string(PayManager::notCreditedMessage)),
                  static_cast<long>(orders.size() - consumed.size()));
    }
}

TEST_F(PurchaseFlowTest, AnOrderCreditedBeforeIsConsumedAtOnceWithoutASuccess) {
    PayManager::defaultCallback(0, purchaseRecord("abc_1", "sku.65"));
    host.calls.clear();
    sendToReceiver("notifyUnfinishedOrder", "");
    sendToReceiver("GooglePayResult", purchaseRecord("abc_1", "sku.65"));
    step();
    // Checked before any alert is confirmed: a known order does not wait its turn behind the
    // notice.
    EXPECT_EQ(host.consumedOrders(), Texts{"abc_1"});
    EXPECT_EQ(UserData::recharge, 65);
    confirm();
    EXPECT_EQ(alert(), nullptr) << "only the notice was shown";
}

// A result is credited only when its receipt carries the store's signature,
// names the order and product that its record does, and the order is one
// this app issued or the store delivers again.
TEST_F(PurchaseFlowTest, ForgedResultsCreditNothingReportNothingAndStayUnconsumed) {
    const std::string order = buy(101);
    const std::string receipt = storeReceipt(order, "sku.20");
    const std::string bigger = storeReceipt(order, "sku.65");
    // The first four rows break the link between receipt, signature and pieces. The last two are
    // properly signed but name an order that this app did not issue; the final one keeps the
    // number and swaps the installation "abc" for "xyz".
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"a signature of no key", joinRecord(receipt, "AAAA", order, "sku.20")},
        {"the product piece changed", joinRecord(receipt, testStoreSignature(receipt), order, "sku.65")},
        {"the receipt changed", joinRecord(bigger, testStoreSignature(receipt), order, "sku.65")},
        {"the order piece changed", joinRecord(receipt, testStoreSignature(receipt), "abc_2", "sku.20")},
        {"an order this app never issued", purchaseRecord("abc_99", "sku.65")},
        {"an order of another installation", purchaseRecord("xyz_" + order.substr(4), "sku.65")},
    };
    for (const auto& [name, record] : cases) {
        SCOPED_TRACE(name);
        log.clear();
        sendToReceiver("GooglePayResult", record);
        step();
        EXPECT_EQ(alert(), nullptr);
        PayManager::defaultCallback(0, record);
        // The expected amount hangs on the row's name: the two that begin with "an order" are
        // refused as messages but credited 65 by the direct call, which does not ask who issued
        // the order. Renaming a row can change what is expected of it.
        EXPECT_EQ(UserData::getTicket(), std::string_view(name).starts_with("an order") ? 65 : 0)
            << "only an order's own signed receipt reaches the ledger";
        UserData::recharge = 0;
        UIManager::CloseUI<UIAlert>();
        step();
        EXPECT_TRUE(log.contains(LogLevel::Error, "refused"));
        // The text looked for is the first 20 characters after the first separator, which is the
        // start of the receipt.
        EXPECT_FALSE(log.contains(LogLevel::Error, record.substr(record.find("_###_") + 5, 20)))
            << "the receipt is named by a fingerprint only";
    }
    EXPECT_TRUE(host.consumedOrders().size() == 2) << "the two genuine ones, credited directly";
    EXPECT_EQ(buyEvents().size(), 2u);

    // The record used next is genuine, and its order is issued and not yet credited, so the
    // cleared key is all that can stop it.
    PayManager::storePublicKey.clear();
    PayManager::defaultCallback(0, purchaseRecord(order, "sku.20"));
    EXPECT_EQ(UserData::recharge, 0) << "without the store's key nothing is credited";
}

TEST_F(PurchaseFlowTest, ACreditThatCannotBeSavedWaitsWithTheStoreUntilTheAppCanSave) {
    UserData::recharge = 3;
    // Memory and save both start at 3, so a credit that fails to save has a stored balance to fall
    // back to.
    ASSERT_TRUE(LocalSaveManager::saveIntUserData("recharge", 3));
    const std::string order = buy(102);
    refuseWrites(true);
    sendToReceiver("GooglePayResult", purchaseRecord(order, "sku.65"));
    step();
    confirm();
    EXPECT_EQ(alertText(), PayManager::notSavedMessage);
    EXPECT_EQ(UserData::getTicket(), 3) << "the balance shows what is stored";
    // Consuming the order now would lose the purchase, as the store would no longer deliver an
    // order whose credit was never stored.
    EXPECT_TRUE(host.consumedOrders().empty());
    EXPECT_TRUE(buyEvents().empty());
    EXPECT_FALSE(LocalSaveManager::isOrderCredited(order));

    // A later write that fails changes nothing; the first that succeeds lets it in.
    EXPECT_FALSE(LocalSaveManager::saveThemeColor(1));
    // Gives the waiting credit a frame in which it could run, to show that a failed write does not
    // release it.
    step();
    EXPECT_TRUE(host.consumedOrders().empty());
    refuseWrites(false);
    // The write has nothing to do with purchases; its success alone shows that storage works
    // again. The credit follows on the next frame without a new message or confirmation, and 3
    // plus 65 makes 68.
    EXPECT_TRUE(LocalSaveManager::saveThemeColor(2));
    step();
    EXPECT_EQ(UserData::getTicket(), 68);
    EXPECT_EQ(host.consumedOrders(), Texts{order});
    EXPECT_EQ(buyEvents(), Texts{"65"});
    EXPECT_EQ(storedUserData()["recharge"], 68);
}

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
        // The same text must reach a registered receiver with result 1 or, without one, the alert
        // of the default handling.
        for (const bool withReceiver : {true, false}) {
            SCOPED_TRACE(std::string(c.method) + "(" + c.payload + ")" +
                         (withReceiver ? " to a receiver" : ""));
            std::optional<std::pair<int, std::string>> received;
            // Cleared first, so the second pass cannot reach the receiver of the first, whose
            // captured variable is gone by then.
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
                // Checked only here, because ending the overlay belongs to the default handling;
                // after a receiver's pass the test ends it itself below.
                EXPECT_FALSE(WaitManager::haveWait);
            }
            // Clears the alert and the overlay, so the next pass cannot succeed on what this one
            // left open.
            UIManager::CloseUI<UIAlert>();
            WaitManager::EndWait();
            step();
        }
    }
}

} // namespace
