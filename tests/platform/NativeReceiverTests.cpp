/*
 * Host messages travel through the engine to the native receiver, and the tests check what each
 * one logs, stores or hands to the purchase callback. The fixture starts from emptied globals,
 * builds the window system and the receiver, and its helper sends one message, runs one tick and
 * returns the lines logged meanwhile. The device tests compare the phone holders with the record
 * sent. The table test runs the remaining messages in a row on one shared state, so the order of
 * its rows matters.
 */
#include "core/IGlobal.h"
#include "core/PhoneInfo.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "platform/NativeReceiver.h"
#include "platform/PayManager.h"
#include "platform/StoreSignature.h"
#include "tests/platform/AppTestState.h"
#include "tests/platform/FakeHost.h"
#include "ui/framework/UIPrefabDic.h"
#include "ui/framework/UIRoot.h"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

class NativeReceiverTest : public ::testing::Test {
protected:
    // The members are built before this runs, so the three calls find globals that AppTestState
    // has already emptied. The receiver must exist before the first delivery, because messages are
    // addressed to it by name.
    void SetUp() override {
        UIPrefabDic::Init();
        UIRoot::Init();
        NativeReceiver::Init();
    }

    // Delivers a host message through the engine and returns the lines it logged.
    std::vector<LogCapture::Line> deliver(const std::string& method, const std::string& payload) {
        // Opened before the send and read after the tick, so the result holds the lines of this
        // delivery and not those of set-up or an earlier one.
        LogCapture log;
        sendToReceiver(method, payload);
        // Sending only queues the message; without this tick the receiver would not have run when
        // the lines are read.
        m_engine.tick(1.0 / 30);
        return log.lines();
    }
    static Texts texts(const std::vector<LogCapture::Line>& lines, LogLevel level) {
        Texts found;
        for (const auto& line : lines)
            if (line.level == level)
                found.push_back(line.text);
        return found;
    }

    // Declared before the engine, so it is built first and destroyed last: the engine goes away
    // while the preference store is still the current one.
    AppTestState m_state;
    Engine m_engine;
};

TEST_F(NativeReceiverTest, DeviceRecordFillsTheHoldersWithKeysInAnyCase) {
    const std::string record = R"({"VersionCode":7,"UUID":"u-1","countrycode":"GB","languageCode":"en",)"
                               R"("pixelRatio":2,"platform":"IOS","SCREENSCALE":3,"cdnIP":"1.2.3.4",)"
                               R"("keySign":"sig","unknown":[1]})";
    const auto lines = deliver("device", record);
    // The raw record is logged first, then the key signature by itself.
    EXPECT_EQ(texts(lines, LogLevel::Info), (Texts{record, "sig"}));
    EXPECT_EQ(PhoneInfo::phoneInfoJsonStr, record);
    EXPECT_EQ(IGlobal::uuid, "u-1");
    EXPECT_EQ(IGlobal::countryCode, "GB");
    EXPECT_EQ(IGlobal::languageCode, "en");
    EXPECT_EQ(IGlobal::versionCode, 7);
    EXPECT_EQ(IGlobal::keySign, "sig");
    ASSERT_TRUE(PhoneInfo::phoneInfoData);
    EXPECT_EQ(PhoneInfo::phoneInfoData->pixelRatio, 2);
    EXPECT_EQ(PhoneInfo::phoneInfoData->screenScale, 3);
    EXPECT_EQ(PhoneInfo::phoneInfoData->cdnIP, "1.2.3.4");
    // The record says IOS, yet the holder reads ANDROID: the platform sent by the host is not
    // kept.
    EXPECT_EQ(PhoneInfo::phoneInfoData->platform, "ANDROID");
}

TEST_F(NativeReceiverTest, SecondDeviceRecordOverwritesEveryValue) {
    deliver("device", R"({"versionCode":7,"uuid":"u-1","countryCode":"GB","keySign":"sig","pixelRatio":2})");
    deliver("device", R"({"languageCode":"de","platform":"X"})");
    EXPECT_EQ(IGlobal::uuid, std::nullopt) << "an absent text copies an absent value";
    EXPECT_EQ(IGlobal::countryCode, std::nullopt);
    EXPECT_EQ(IGlobal::languageCode, "de");
    // Absent numbers do not keep the first record's values: versionCode goes from 7 back to 0, and
    // pixelRatio below from 2 to 1.
    EXPECT_EQ(IGlobal::versionCode, 0);
    EXPECT_EQ(IGlobal::keySign, "");
    ASSERT_TRUE(PhoneInfo::phoneInfoData);
    EXPECT_EQ(PhoneInfo::phoneInfoData->pixelRatio, 1);
    EXPECT_EQ(PhoneInfo::phoneInfoData->platform, "ANDROID");
}

TEST_F(NativeReceiverTest, UnreadableDeviceRecordsChangeOnlyTheRawText) {
    deliver("device", R"({"uuid":"u-1","versionCode":3})");
    // The first text is broken JSON; the other three are valid JSON but not objects, and must be
    // turned down in the same way.
    for (const std::string bad : {"not json{", "[1,2]", "null", "\"u-2\""}) {
        SCOPED_TRACE(bad);
        const auto lines = deliver("device", bad);
        EXPECT_EQ(PhoneInfo::phoneInfoJsonStr, bad);
        EXPECT_EQ(IGlobal::uuid, "u-1");
        EXPECT_EQ(IGlobal::versionCode, 3);
        ASSERT_TRUE(PhoneInfo::phoneInfoData);
        EXPECT_EQ(PhoneInfo::phoneInfoData->uuid, "u-1");
        EXPECT_EQ(texts(lines, LogLevel::Error).size(), 1u);
    }
}

TEST_F(NativeReceiverTest, ValuesOfTheWrongTypeKeepTheirDefault) {
    const auto lines =
        deliver("device", R"({"uuid":null,"versionCode":"12","pixelRatio":4294967296,"cdnIP":5})");
    EXPECT_EQ(IGlobal::uuid, std::nullopt);
    EXPECT_EQ(IGlobal::versionCode, 0);
    ASSERT_TRUE(PhoneInfo::phoneInfoData);
    // 4294967296 is 2 to the power of 32, which would become 0 if cut to 32 bits; the default 1
    // shows that it is rejected instead.
    EXPECT_EQ(PhoneInfo::phoneInfoData->pixelRatio, 1);
    EXPECT_EQ(PhoneInfo::phoneInfoData->cdnIP, "");
    // Three errors are expected for four odd values, and the first names versionCode although the
    // null uuid stands before it in the record.
    const Texts errors = texts(lines, LogLevel::Error);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("\"versionCode\""), std::string::npos);
}

struct MessageCase {
    const char* method;
    std::string payload;
    Texts logged;
    // What reaches the shop's result receiver; none when nothing does.
    std::optional<std::pair<int, std::string>> result;
};

TEST_F(NativeReceiverTest, EveryHostMessageIsHandled) {
    // Info lines are compared as a whole list, so an extra line fails a row as surely as a missing
    // one. Where a purchase record would stand, the expected text has its fingerprint.
    const MessageCase cases[] = {
        {"cdnIP", "10.0.0.1", {"获取到手机解析的CDN_IP是10.0.0.1"}, std::nullopt},
        {"notifySetting", "1", {"获取到手机通知状态是1", "系统通知状态为打开"}, std::nullopt},
        {"notifySetting", "0", {"获取到手机通知状态是0", "系统通知状态为关闭"}, std::nullopt},
        {"notifyUnfinishedOrder",
         "ignored",
         {"通知处理未完成订单", "调用ShowUI",
          "Alert ShowUI paramArr=[\"You have unfinished order,we will process it for you now.\", False]"},
         std::nullopt},
        // Delivered again after the notice, it waits behind the notice's alert.
        {"GooglePayResult",
         purchaseRecord("N", "P"),
         {"谷歌充值成功purchaseData=fingerprint " + StoreSignature::fingerprint(purchaseRecord("N", "P")) +
          ",订单号=N,道具=P"},
         std::nullopt},
        {"GooglePayFailed",
         "7",
         {"谷歌充值失败 responseCode = 7"},
         std::pair{1, "Purchase failed,responseCode=7"}},
        {"GooglePayFailed",
         "",
         {"谷歌充值失败 responseCode = "},
         std::pair{1, "Purchase failed,responseCode="}},
        {"GooglePayError", "ignored", {"谷歌充值失败"}, std::pair{1, "Purchase error!"}},
        {"PayCloseOrder",
         "rec",
         {"充值:PayCloseOrder purchaseData =fingerprint " + StoreSignature::fingerprint("rec")},
         std::nullopt},
        {"GetPriceCurrency", "USD\n0.99", {}, std::nullopt},
    };
    // The signed record in the GooglePayResult row names this product and is checked against this
    // key.
    auto pack = std::make_shared<ShopItem>();
    pack->itemId = "P";
    PayManager::shopItemList = {pack};
    PayManager::storePublicKey = testStorePublicKey();
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(std::string(c.method) + "(" + c.payload + ")");
        // New for each row, as is the callback that fills it, so a result left from an earlier row
        // cannot hide a missing one.
        std::optional<std::pair<int, std::string>> received;
        PayManager::payCallback = [&received](int result, const std::string& text) {
            received = {result, text};
        };
        const auto lines = deliver(c.method, c.payload);
        EXPECT_EQ(texts(lines, LogLevel::Info), c.logged);
        EXPECT_EQ(texts(lines, LogLevel::Error), Texts{});
        EXPECT_EQ(received, c.result);
    }
}

} // namespace
