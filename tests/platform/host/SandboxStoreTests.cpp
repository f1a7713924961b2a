/*
 * Drives whole purchases: PayManager sends a buy over the Native bridge, a DesktopHost answers for
 * the store, and the alert, UserData and the host's order list show the outcome. An order is
 * listed from the buy until confirming its alert credits the tickets and consumes it; tests that
 * close the alert instead leave the order waiting, and QueryOrder offers it again. Everything the
 * host must remember is in the state folder, so calling startHost again within a test stands for a
 * restart of the app. The later tests spoil the key file, refuse saves and kill the process
 * between credit and consume.
 */
#include "economy/UserData.h"
#include "engine/core/FrameDriver.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/KeyInput.h"
#include "engine/ui/PointerEvent.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/HostState.h"
#include "platform/host/StoreKey.h"
#include "tests/engine/device/TempFolder.h"
#include "tests/platform/PurchaseScene.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Texts = std::vector<std::string>;

// The purchase flow against the desktop host's sandbox store, which keeps its
// orders and key in the test's data folder.
class SandboxStoreTest : public PurchaseScene {
protected:
    // Clears whatever activity the base set-up may have left, so no host is current until
    // startHost registers one.
    void SetUp() override {
        PurchaseScene::SetUp();
        HostActivity::setCurrentActivity(nullptr);
    }
    // Runs before the members are destroyed, so the bridge drops its raw pointer while m_host
    // still exists.
    void TearDown() override { HostActivity::setCurrentActivity(nullptr); }

    // A desktop host in this mode, bound to the bridge, with the price list registered.
    void startHost(StoreMode mode) {
        // The old host was built on *m_hostState, so it has to go before emplace destroys that
        // state and opens a new one from the same folder.
        m_host.reset();
        m_hostState.emplace(HostState::open(state.folder()).value());
        // The price list holds one product, sku.65 at $2.99, and the mode decides how a buy is
        // answered.
        m_host = std::make_unique<DesktopHost>(
            engine, *m_hostState,
            DesktopHost::Settings{
                HostLocale{"en", "GB"}, 0.0, std::move(mode), {{"sku.65", "65 tickets", "$2.99"}}});
        // The activity is set first, then both Inits run against it; InitSkuList comes last
        // because it sends its products to the host over the bridge.
        HostActivity::setCurrentActivity(m_host.get());
        NativeSender::Init();
        Native::Init();
        PayManager::InitSkuList();
    }
    // Item 102 is the pack of 65 tickets sold as sku.65. The step lets the store's answer, or its
    // sheet, arrive before the test looks.
    void buyPack() {
        PayManager::Purchase(PayManager::getShopItemById(102), {});
        step();
    }
    const std::vector<StoreOrder>& orders() const { return m_hostState->orders(); }
    // Clicks the named button under the sheet's Panel node, then steps so that the answer reaches
    // the app. A failed ASSERT here leaves only this helper, and the calling test goes on.
    void tapSheet(const char* button) {
        ASSERT_TRUE(m_host->store().sheet());
        Node* node = m_host->store().sheet()->root()->find(std::string("Panel/") + button);
        ASSERT_TRUE(node);
        PointerEvent event;
        node->getComponent<Button>()->onPointerClick(event);
        step();
    }

    // Declared before m_host so that it is destroyed after the host that uses it.
    std::optional<HostState> m_hostState;
    std::unique_ptr<DesktopHost> m_host;
};

// One answer of the store and what it leads to; failCode is filled in just for the Fail answer,
// whose alert repeats it.
struct ModeCase {
    const char* name;
    StoreMode::Answer answer;
    const char* failCode;
    // The alert the user sees after the answer; empty for the success alert.
    std::string shown;
};

// The cases share one data folder and one balance, so each relies on the one before leaving no
// order behind, and the credit is measured from `before`. After "buy" the balance is 65, and
// "cancel" then has to leave it at 65.
TEST_F(SandboxStoreTest, EachModeAnswersAsTheStoreWould) {
    const ModeCase cases[] = {
        {"buy", StoreMode::Answer::Buy, "", "Purchase successfully!"},
        {"cancel", StoreMode::Answer::Cancel, "", "Purchase failed,responseCode=1"},
        {"fail", StoreMode::Answer::Fail, "6", "Purchase failed,responseCode=6"},
        {"error", StoreMode::Answer::Error, "", "Purchase error!"},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        startHost({c.answer, c.failCode});
        const int64_t before = UserData::recharge;
        buyPack();
        EXPECT_EQ(alertText(), c.shown);
        EXPECT_FALSE(PayManager::purchasePending);
        const bool bought = c.answer == StoreMode::Answer::Buy;
        EXPECT_EQ(orders().size(), bought ? 1u : 0u);
        // For a bought pack this credits the tickets and consumes the order; for the other answers
        // it merely dismisses the message.
        confirm();
        EXPECT_EQ(UserData::recharge, before + (bought ? 65 : 0));
        EXPECT_TRUE(orders().empty()) << "consumed";
        EXPECT_TRUE(HostState::open(state.folder()).value().orders().empty()) << "also in the state file";
    }
}

TEST_F(SandboxStoreTest, SheetBuysOrCancelsAndUnknownProductsAreUnavailable) {
    // A default mode does not answer by itself: it puts up the sheet and waits for a button.
    startHost({});
    buyPack();
    ASSERT_TRUE(m_host->store().sheet());
    EXPECT_EQ(m_host->store().sheet()->root()->find("Panel/Price")->getComponent<Text>()->text(), "$2.99");
    tapSheet("Cancel");
    EXPECT_FALSE(m_host->store().sheet());
    EXPECT_EQ(alertText(), "Purchase failed,responseCode=1");
    // The old alert is closed so that the next alertText() can only come from the second buy.
    UIManager::CloseUI<UIAlert>();

    buyPack();
    tapSheet("Buy");
    EXPECT_EQ(alertText(), "Purchase successfully!");
    confirm();
    EXPECT_EQ(UserData::recharge, 65);

    // Added after startHost has sent the product list, so the host has never heard of sku.140 and
    // answers 4 without showing a sheet.
    PayManager::shopItemList.push_back(pack(103, 140, "sku.140", "$5.99"));
    PayManager::Purchase(PayManager::getShopItemById(103), {});
    step();
    EXPECT_EQ(alertText(), "Purchase failed,responseCode=4") << "never registered with InitSku";
}

TEST_F(SandboxStoreTest, EscapeOrBackCancelsTheSheetBeforeTheWindowsSeeTheKey) {
    startHost({});
    int seenByWindows = 0;
    KeyInput::setHandler([&](const KeyPress&) { ++seenByWindows; });
    for (const Key key : {Key::Escape, Key::Back}) {
        buyPack();
        ASSERT_TRUE(m_host->store().sheet());
        // PageDown neither closes the sheet nor gets through to the handler: the count is still 0
        // after both rounds.
        KeyInput::press({Key::PageDown});
        step();
        EXPECT_TRUE(m_host->store().sheet()) << "other keys leave the sheet up";
        KeyInput::press({key});
        step(2);
        EXPECT_FALSE(m_host->store().sheet());
        EXPECT_EQ(alertText(), "Purchase failed,responseCode=1");
        UIManager::CloseUI<UIAlert>();
        step();
    }
    EXPECT_EQ(seenByWindows, 0);
    // The handler's count goes from 0 to 1, so the earlier presses were swallowed and not merely
    // delayed.
    KeyInput::press({Key::Escape});
    step();
    EXPECT_EQ(seenByWindows, 1) << "with the sheet gone, keys reach the windows again";
}

TEST_F(SandboxStoreTest, UnconsumedOrdersComeBackVerifiedAndBlockABuyOfTheirProduct) {
    startHost({StoreMode::Answer::Buy, {}});
    buyPack();
    ASSERT_EQ(orders().size(), 1u);
    // Closed, not confirmed: confirming would consume the order, and the next buy would succeed
    // instead of being answered with 7.
    UIManager::CloseUI<UIAlert>();
    step();
    buyPack();
    EXPECT_EQ(alertText(), "Purchase failed,responseCode=7") << "owned until consumed";
    UIManager::CloseUI<UIAlert>();
    step();

    startHost({StoreMode::Answer::Buy, {}});
    // Without this, lines logged by the first run could satisfy the checks below.
    log.clear();
    Native::CallNative("QueryOrder");
    step();
    // The first line announces that unfinished orders are being handled, the second that a
    // recharge succeeded; the latter logs a fingerprint where the purchase data would stand.
    EXPECT_TRUE(log.contains(LogLevel::Info, "通知处理未完成订单"));
    EXPECT_TRUE(log.contains(LogLevel::Info, "谷歌充值成功purchaseData=fingerprint "));
    // Two alerts are answered in turn. The balance ends at 65, not 130, because the refused second
    // buy created no order.
    confirm();
    confirm();
    EXPECT_EQ(UserData::recharge, 65);
    EXPECT_TRUE(orders().empty());
}

TEST_F(SandboxStoreTest, TamperedOrdersAreNotReported) {
    startHost({StoreMode::Answer::Buy, {}});
    buyPack();
    UIManager::CloseUI<UIAlert>();
    step();
    // A bigger pack written into the stored receipt.
    const std::filesystem::path file = state.folder() / HostState::fileName;
    nlohmann::json stored = nlohmann::json::parse(readBytes(file));
    std::string receipt = stored["orders"][0]["receipt"];
    // Both names are six characters long, so just the product changes and the receipt keeps its
    // shape. Its signature was made over the old text and no longer matches. If "sku.65" were not
    // found, replace would throw and the test would fail here.
    receipt.replace(receipt.find("sku.65"), 6, "sku.99");
    stored["orders"][0]["receipt"] = receipt;
    writeBytes(file, stored.dump());

    // The running host still has the genuine order in memory; the edited one is read only when the
    // state is opened again.
    startHost({StoreMode::Answer::Buy, {}});
    log.clear();
    Native::CallNative("QueryOrder");
    step();
    // The order is dropped on the host's side with an error, so the app logs neither an unfinished
    // order nor a recharge.
    EXPECT_TRUE(log.contains(LogLevel::Error, "does not carry the store's signature"));
    EXPECT_FALSE(log.contains(LogLevel::Info, "谷歌充值成功"));
    EXPECT_FALSE(log.contains(LogLevel::Info, "通知处理未完成订单"));
}

// The store's key gone, damaged or replaced while an order waits: the order
// is kept aside and offered again once the key is back; no new key is made
// in its place, and nothing is sold meanwhile.
TEST_F(SandboxStoreTest, AKeyThatCannotBeReadStrandsNoOrder) {
    startHost({StoreMode::Answer::Buy, {}});
    buyPack();
    UIManager::CloseUI<UIAlert>();
    step();
    ASSERT_EQ(orders().size(), 1u);
    const std::filesystem::path keyFile = state.folder() / StoreKey::fileName;
    // The good key's bytes, written back at the end of each round so that every case spoils a
    // working key.
    const std::string key = readBytes(keyFile);
    // Three different failures: no file, a file cut to half its bytes, and a well-formed key that
    // did not sign the waiting order.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"deleted", [&] { std::filesystem::remove(keyFile); }},
        {"damaged", [&] { writeBytes(keyFile, key.substr(0, key.size() / 2)); }},
        {"replaced", [&] { ASSERT_TRUE(StoreKey::create(keyFile).ok()); }},
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        spoil();
        // The file as the case left it, compared again after the restart and the refused buy to
        // show that neither wrote a key.
        const std::string spoilt = std::filesystem::exists(keyFile) ? readBytes(keyFile) : "";
        log.clear();
        startHost({StoreMode::Answer::Buy, {}});
        // With no usable key the app is given no public key to verify receipts with.
        EXPECT_TRUE(PayManager::storePublicKey.empty());
        Native::CallNative("QueryOrder");
        step();
        EXPECT_FALSE(log.contains(LogLevel::Info, "谷歌充值成功"));
        EXPECT_TRUE(log.contains(LogLevel::Error, "are kept aside"));
        // Not the item of the waiting order, which could be refused as already owned with code 7.
        // Code 3 shows that the store is selling nothing at all.
        PayManager::Purchase(PayManager::getShopItemById(101), {});
        step();
        EXPECT_EQ(alertText(), "Purchase failed,responseCode=3");
        UIManager::CloseUI<UIAlert>();
        step();
        EXPECT_EQ(std::filesystem::exists(keyFile) ? readBytes(keyFile) : "", spoilt) << "no key minted";
        EXPECT_EQ(orders().size(), 1u);

        // With the original key back, a restart is enough for the same order to be verified and
        // offered.
        writeBytes(keyFile, key);
        startHost({StoreMode::Answer::Buy, {}});
        Native::CallNative("QueryOrder");
        step();
        EXPECT_TRUE(log.contains(LogLevel::Info, "谷歌充值成功"));
        // Throws the offer away without crediting it: the open alert, the alerts queued behind it
        // and PayManager's record of the order all go, so the next round again starts from one
        // unconsumed order.
        UIManager::CloseUI<UIAlert>();
        UIAlert::clearWaiting();
        PayManager::resetOrders();
        step();
    }
    // The last round left a host with the good key running. The order has been offered in three
    // rounds by now, yet confirming every alert must credit 65 once.
    Native::CallNative("QueryOrder");
    step();
    while (alert())
        confirm();
    EXPECT_EQ(UserData::recharge, 65);
    EXPECT_TRUE(orders().empty());
}

// A purchase made while the app cannot save stays with the store; the next
// start, with storage that takes writes again, credits it once.
TEST_F(SandboxStoreTest, APurchaseMadeWhileTheSaveIsRefusedIsCreditedOnceAtTheNextStart) {
    startHost({StoreMode::Answer::Buy, {}});
    // Refused only after the host has started, so its own set-up is not affected.
    refuseWrites(true);
    buyPack();
    // The credit cannot be saved, so it is not kept in memory either, and the order is not
    // consumed. Consuming it here would lose the purchase.
    confirm();
    EXPECT_EQ(alertText(), PayManager::notSavedMessage);
    EXPECT_EQ(UserData::getTicket(), 0);
    EXPECT_EQ(orders().size(), 1u) << "the order stays with the store";

    // The next start, on storage that takes writes again.
    refuseWrites(false);
    UIManager::CloseUI<UIAlert>();
    step();
    // Imitates a new process: the save is read from storage, UserData is filled from it, and
    // PayManager forgets the orders it has seen. The save must be loaded before UserData::Init.
    LocalSaveManager::loadLocalSave();
    UserData::Init();
    PayManager::resetOrders();
    startHost({StoreMode::Answer::Buy, {}});
    Native::CallNative("QueryOrder");
    step();
    while (alert())
        confirm();
    EXPECT_EQ(UserData::recharge, 65);
    EXPECT_EQ(storedUserData()["recharge"], 65);
    EXPECT_TRUE(orders().empty());
    // A second query finds nothing to offer, so no alert appears and the balance stays put.
    Native::CallNative("QueryOrder");
    step();
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(UserData::recharge, 65) << "once";
}

// StoreKey::open has three outcomes: an empty value when there is no file, a key when the file is
// good, and a failure when it cannot be read as one. The last two lines matter most: a damaged key
// must not look like a missing one, which a caller may replace.
TEST(StoreKeyTest, KeyIsKeptForItsOwnerOnlyAndSignsWhatItVerifies) {
    TempFolder folder;
    const auto file = folder / StoreKey::fileName;
    EXPECT_FALSE(StoreKey::open(file).value()) << "no file, no key";
    // A link planted where the key's next version is written must not carry the key elsewhere.
    const auto elsewhere = folder / "elsewhere";
    writeBytes(elsewhere, "untouched");
    std::filesystem::create_symlink(elsewhere, folder / "store-key.pem.tmp");
    auto made = StoreKey::create(file);
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(readBytes(elsewhere), "untouched");
    // If the planted link itself had been moved into place, the key file would now be a link.
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string signature = made.value().sign("receipt");
    EXPECT_EQ(signature.size(), 64u);
    // Reading the file again must give the same key pair, or receipts signed before a restart
    // would stop verifying.
    auto reopened = StoreKey::open(file);
    ASSERT_TRUE(reopened.ok() && reopened.value());
    EXPECT_EQ(reopened.value()->publicKey(), made.value().publicKey());
    EXPECT_TRUE(reopened.value()->verify("receipt", signature));
    EXPECT_FALSE(reopened.value()->verify("receipt!", signature));
    writeBytes(file, "not a key");
    EXPECT_FALSE(StoreKey::open(file).ok());
}

// A host that dies, like a killed app, at the moment the app asks it to consume.
class DyingHost final : public HostActivity {
public:
    // Keeps a reference, so the wrapped host must outlive this one.
    explicit DyingHost(HostActivity& host)
        : m_host(host) {}
    void call(const std::string& method, const HostArgs& args) override {
        // Killed before the call is forwarded, so the real host never sees the consume. SIGKILL
        // cannot be caught: no destructor runs, and only what is already on disk survives.
        if (method == "consumeInventory")
            ::kill(::getpid(), SIGKILL);
        m_host.call(method, args);
    }

private:
    HostActivity& m_host;
};

TEST_F(SandboxStoreTest, KillAfterTheCreditAndBeforeTheConsumeCreditsOnceAtTheNextStart) {
    // The child inherits the prepared scene, but what it changes in memory is lost to the parent;
    // the two share just the files in the state folder.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        startHost({StoreMode::Answer::Buy, {}});
        DyingHost dying(*m_host);
        // Takes the place of the host that startHost registered, so the bridge is initialised
        // again for it.
        HostActivity::setCurrentActivity(&dying);
        NativeSender::Init();
        Native::Init();
        buyPack();
        // Credits, saves, then asks for the consume, where the process dies. The exit below is
        // reached only if that kill never came; it would end the child normally and fail the
        // parent's signal check.
        alert()->doAction();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    // The next start: the store as the killed run left it on disk.
    auto preferences = Preferences::open(state.folder() / "preferences.json");
    ASSERT_TRUE(preferences.ok());
    // Opened anew because preferences held in memory since before the fork lack the child's save.
    // The object is local, so the pointer to it is cleared at the end of the test.
    Preferences::setCurrent(&preferences.value());
    LocalSaveManager::loadLocalSave();
    UserData::Init();
    EXPECT_EQ(UserData::recharge, 65) << "the credit was saved before the kill";
    startHost({StoreMode::Answer::Buy, {}});
    ASSERT_EQ(orders().size(), 1u) << "and the order was not consumed";
    Native::CallNative("QueryOrder");
    step();
    // The order was already credited, so confirming consumes it and adds nothing: 65, not 130.
    confirm();
    EXPECT_EQ(UserData::recharge, 65) << "credited exactly once";
    EXPECT_TRUE(orders().empty()) << "consumed at last";
    EXPECT_EQ(storedUserData()["recharge"], 65);
    Preferences::setCurrent(nullptr);
}

} // namespace
