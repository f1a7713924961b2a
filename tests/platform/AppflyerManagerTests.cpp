/*
 * Checks what the app reports to its attribution SDK. The static reporting methods read the user's
 * counters and the installation identifier from global holders, and a recording SDK owned by the
 * fixture catches what they send. The object script is tested separately under a running engine:
 * its first tick starts the SDK, and callbacks reach it as messages addressed to its node by name.
 * Tests therefore set up globals and script flags before the call or tick that reads them.
 */
#include "core/IGlobal.h"
#include "core/PhoneInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/MessageRouter.h"
#include "engine/core/Node.h"
#include "platform/AppflyerManager.h"
#include "platform/AppsFlyerObjectScript.h"
#include "tests/economy/EconomyFixture.h"
#include "tests/platform/AppflyerManagerRecordingSdk.h"

#include <functional>
#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;

class AppflyerManagerTest : public EconomyTest {
protected:
    void SetUp() override {
        EconomyTest::SetUp();
        IGlobal::uuid = "7c0e-uuid";
    }
    void TearDown() override {
        IGlobal::uuid.reset();
        // A record left behind would add a signature to the installation events of the next test.
        PhoneInfo::phoneInfoData.reset();
        EconomyTest::TearDown();
    }

    // Constructed with the fixture, so it is already current when SetUp runs and stays so until
    // after TearDown.
    AppflyerManagerRecordingSdk m_sdk;
};

TEST_F(AppflyerManagerTest, BuyTicketReportsTheCountersBeforeTheCredit) {
    // The balance is recharge plus free tickets minus consumed ones: 7 + 3 - 2 = 8. Had the 50
    // bought tickets been credited first, the event would say 58.
    restartWithDocument(R"({"userData":{"recharge":7,"takeFreeTicket":3,"consumeTicket":2}})");
    UserData::Init();

    AppflyerManager::BuyTicket(50, "$4.99");

    ASSERT_EQ(m_sdk.events.size(), 1u);
    EXPECT_EQ(m_sdk.events[0].name, "buy_ticket");
    EXPECT_EQ(m_sdk.events[0].parameters, (AttributionParameters{
                                              {"af_revenue", "$4.99"},
                                              {"buy_ticket_amount", "50"},
                                              {"total_ticket_before", "8"},
                                              {"recharge_before", "7"},
                                              {"free_ticket_before", "3"},
                                              {"consume_ticket_before", "2"},
                                          }));
    // The same parameters also go to the log as one JSON object, in the order in which they were
    // added.
    EXPECT_TRUE(m_log.contains(LogLevel::Warning,
                               R"(上报AF事件buy_ticket,data={"af_revenue":"$4.99","buy_ticket_amount":"50",)"
                               R"("total_ticket_before":"8","recharge_before":"7","free_ticket_before":"3",)"
                               R"("consume_ticket_before":"2"})"));
}

TEST_F(AppflyerManagerTest, EveryEventCarriesItsParametersInOrder) {
    // Without a free ticket count the balance is 10 + 0 - 12 = -2, the deficit that the unlock
    // events have to report as 0.
    restartWithDocument(R"({"userData":{"recharge":10,"consumeTicket":12}})");
    // Set once more after the restart, so the first two events carry it whatever the restart did
    // to the global holders.
    IGlobal::uuid = "7c0e-uuid";
    UserData::Init();
    // One reporting call, wrapped so that it runs inside the loop, and the single event expected
    // from it.
    struct Case {
        std::function<void()> send;
        std::string name;
        AttributionParameters parameters;
    };
    const Case cases[] = {
        {[] { AppflyerManager::FirstRun(); }, "first_run", {{"uuid", "7c0e-uuid"}}},
        {[] { AppflyerManager::EnterGame(); }, "enter_game", {{"uuid", "7c0e-uuid"}}},
        {[] { AppflyerManager::ReadBook(2, 1); }, "read_book", {{"book_id", "2"}, {"chapter_id", "1"}}},
        {[] { AppflyerManager::ExitBook(2, 7); }, "exit_book", {{"book_id", "2"}, {"chapter_id", "7"}}},
        // A deficit reports a balance of 0.
        {[] { AppflyerManager::UnlockChapter(2, 4); },
         "unlock_chapter",
         {{"book_id", "2"}, {"chapter_id", "4"}, {"ticket_before", "0"}}},
        {[] { AppflyerManager::OpenAutoUnlock(3); },
         "open_auto_unlock",
         {{"book_id", "3"}, {"ticket_before", "0"}}},
        {[] { AppflyerManager::CloseAutoUnlock(3); }, "close_auto_unlock", {{"book_id", "3"}}},
        {[] { AppflyerManager::ReadLast(3); }, "read_last", {{"book_id", "3"}}},
        {[] { AppflyerManager::ChangeTheme(2); }, "change_theme", {{"theme_color", "2"}}},
        {[] { AppflyerManager::ChangeFontSize(3); }, "change_font_size", {{"font_size_level", "3"}}},
        {[] { AppflyerManager::ChooseChapter(2, 9); },
         "choose_chapter",
         {{"book_id", "2"}, {"chapter_id", "9"}}},
        {[] { AppflyerManager::FirstReadChapter(2, 2); },
         "first_read_chapter",
         {{"book_id", "2"}, {"chapter_id", "2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Events pile up in the recorder, so each case starts from an empty list and finds its own
        // at index 0.
        m_sdk.events.clear();
        c.send();
        ASSERT_EQ(m_sdk.events.size(), 1u);
        EXPECT_EQ(m_sdk.events[0].name, c.name);
        EXPECT_EQ(m_sdk.events[0].parameters, c.parameters);
    }
}

TEST_F(AppflyerManagerTest, InstallationEventsSignOnlyWithADeviceRecord) {
    // A device record is what adds "apk_sign"; the cases of the previous test have none and send
    // the identifier alone.
    PhoneInfo::phoneInfoData.emplace();
    PhoneInfo::phoneInfoData->keySign = "ab:cd";
    AppflyerManager::FirstRun();
    AppflyerManager::EnterGame();

    ASSERT_EQ(m_sdk.events.size(), 2u);
    for (const auto& event : m_sdk.events) {
        EXPECT_EQ(event.parameters, (AttributionParameters{{"uuid", "7c0e-uuid"}, {"apk_sign", "ab:cd"}}));
    }
}

TEST_F(AppflyerManagerTest, InitGivesTheSdkTheInstallationIdentifier) {
    // Init only hands over the identifier. Configuring and starting the SDK is left to the object
    // script.
    AppflyerManager::Init();
    EXPECT_THAT(m_sdk.calls, ElementsAre("setCustomerUserId 7c0e-uuid"));
}

TEST_F(AppflyerManagerTest, ObjectScriptStartsTheSdkAndLogsItsCallbacks) {
    Engine engine;
    // The name matters twice: messages are routed by it, and the script passes it to the SDK as
    // the callback receiver.
    Node* node = Node::create("AppsFlyerObject");
    AppsFlyerObjectScript* script = node->addComponent<AppsFlyerObjectScript>();
    // The keys are in place as soon as the component is added, before any tick.
    EXPECT_EQ(script->devKey, IGlobal::APPSFLYER_DEV_KEY);
    EXPECT_EQ(script->andriodAppID, IGlobal::APPSFLYER_ANDRIOD_ID);
    EXPECT_EQ(script->appleAppID, IGlobal::APPSFLYER_IOS_ID);
    // Has to be set before the first tick, which passes the receiver's name to the SDK only if
    // this flag is on.
    script->getConversionData = true;

    engine.tick(1.0 / 30);
    // Sent after the tick that started the SDK and handled by the next one. The success callback
    // is logged under a different tag, "didReceiveConversionData", the failure under its own name.
    Messages::send("AppsFlyerObject", "onConversionDataSuccess", R"({"af_status":"Organic"})");
    Messages::send("AppsFlyerObject", "onAppOpenAttributionFailure", "timeout");
    engine.tick(1.0 / 30);

    EXPECT_TRUE(node->survivesSceneLoad());
    // Debug mode is on although the test did not set it, so that is the script's default.
    EXPECT_THAT(m_sdk.calls,
                ElementsAre("setIsDebug true", "initSDK " + IGlobal::APPSFLYER_DEV_KEY + " AppsFlyerObject",
                            "startSDK", R"(AFLog didReceiveConversionData {"af_status":"Organic"})",
                            "AFLog onAppOpenAttributionFailure timeout"));
}

TEST_F(AppflyerManagerTest, ObjectScriptWithoutConversionDataGivesNoReceiver) {
    Engine engine;
    // The conversion flag keeps its default here, which is why the SDK is given no receiver.
    AppsFlyerObjectScript* script = Node::create("AppsFlyerObject")->addComponent<AppsFlyerObjectScript>();
    script->isDebug = false;

    engine.tick(1.0 / 30);

    EXPECT_THAT(m_sdk.calls, ElementsAre("setIsDebug false",
                                         "initSDK " + IGlobal::APPSFLYER_DEV_KEY + " none", "startSDK"));
}

} // namespace
