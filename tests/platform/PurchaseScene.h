#pragma once

#include "core/IGlobal.h"
#include "core/ShopItem.h"
#include "economy/LocalSaveManager.h"
#include "economy/UserData.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "engine/device/Clock.h"
#include "engine/ui/Text.h"
#include "platform/Native.h"
#include "platform/NativeReceiver.h"
#include "platform/NativeSender.h"
#include "platform/PayManager.h"
#include "tests/platform/AppTestState.h"
#include "tests/platform/AppflyerManagerRecordingSdk.h"
#include "tests/platform/FakeHost.h"
#include "ui/framework/UIAlert.h"
#include "ui/framework/UIManager.h"
#include "ui/framework/UIPrefabDic.h"
#include "ui/framework/UIRoot.h"
#include "ui/framework/WaitManager.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// The purchase flow as the app runs it: the bridge bound to a recording host,
// the window system for the alerts and the wait overlay, the installation
// "abc", an empty save and a price list of two packs.
class PurchaseScene : public ::testing::Test {
protected:
    static constexpr double frame = 1.0 / 30;

    void SetUp() override {
        UIManager::s_lisWindows.clear();
        UIManager::s_lisCacheWindows.clear();
        WaitManager::haveWait = false;
        UIPrefabDic::Init();
        UIRoot::Init();
        NativeReceiver::Init();
        NativeSender::Init();
        Native::Init();
        IGlobal::uuid = "abc";
        PayManager::shopItemList = {pack(101, 20, "sku.20", "$0.99"), pack(102, 65, "sku.65", "$2.99")};
        PayManager::storePublicKey = testStorePublicKey();
        log.clear();
    }

    static std::shared_ptr<ShopItem> pack(int32_t id, int32_t amount, std::string itemId, std::string price) {
        auto item = std::make_shared<ShopItem>();
        item->id = id;
        item->itemAmount = amount;
        item->itemId = std::move(itemId);
        item->priceStr = std::move(price);
        return item;
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.tick(frame);
    }
    static UIAlert* alert() { return UIManager::GetWindow<UIAlert>(); }
    static std::string alertText() {
        UIAlert* open = alert();
        return open && open->content ? open->content->text() : std::string("(no alert)");
    }
    // Confirms the open alert as its OK button does, and lets the frame end.
    void confirm() {
        ASSERT_TRUE(alert());
        alert()->doAction();
        step();
    }
    std::vector<std::string> buyEvents() const {
        std::vector<std::string> amounts;
        for (const auto& event : sdk.events)
            if (event.name == "buy_ticket")
                amounts.push_back(event.parameters.at(1).second);
        return amounts;
    }
    // Starts a purchase of the item and answers its order number.
    static std::string buy(int32_t id) {
        PayManager::Purchase(PayManager::getShopItemById(id), {});
        return PayManager::orderNumber;
    }
    // What a new start knows of purchases: nothing but the save and the host.
    void resetStart() {
        PayManager::resetOrders();
        UIAlert::clearWaiting();
        UIManager::CloseUI<UIAlert>();
        host.calls.clear();
        UserData::recharge = 0;
        step();
    }
    void refuseWrites(bool refuse) const { state.refuseWrites(refuse); }
    // The credited order numbers as the preference store holds them.
    static LocalSaveManager::Document storedUserData() {
        LocalSaveManager::loadLocalSave();
        return LocalSaveManager::document().value("userData", LocalSaveManager::Document::object());
    }

    AppTestState state;
    FakeHost host;
    AppflyerManagerRecordingSdk sdk;
    Engine engine;
    LogCapture log;
};
