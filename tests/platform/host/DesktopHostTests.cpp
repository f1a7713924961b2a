/*
 * Tests the host that the desktop build puts behind the bridge, together with the state and the
 * locale it works from. The host answers getDeviceInfo from a later engine tick, so those tests
 * step a driver and then look at IGlobal. Store methods are recorded, while the others leave just
 * a log line. The HostState tests open data folders that are new, damaged or not writable, and
 * expect a usable identifier from each of them. The locale test needs neither engine nor folder.
 */
#include "core/BuildSettings.h"
#include "core/IGlobal.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameDriver.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Time.h"
#include "platform/NativeReceiver.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/HostState.h"
#include "tests/platform/AppTestState.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

namespace {

constexpr double frame = 1.0 / 30;

class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override { NativeReceiver::Init(); }

    // A delay of nullopt holds the device answer back for good, while 0.0 still waits for a tick.
    // The store mode and the product list keep their defaults.
    DesktopHost::Settings settings(std::optional<double> delay) {
        return {HostLocale{"en", "GB"}, delay, {}, {}};
    }

    AppTestState m_state;
    // The members are built in the order in which they stand here: the state needs the folder of
    // m_state, and the driver needs the engine. Moving one up would use another before it exists.
    HostState m_hostState = HostState::open(m_state.folder()).value();
    Engine m_engine;
    SteppingDriver m_driver{m_engine, frame};
};

TEST_F(DesktopHostTest, DeviceAnswerArrivesOnTheNextTick) {
    DesktopHost host(m_engine, m_hostState, settings(0.0));
    host.call("getDeviceInfo", {});
    // Even without a delay the answer does not come from inside call(), so a caller can finish its
    // own work first.
    EXPECT_EQ(IGlobal::uuid, std::nullopt);
    m_driver.step();
    EXPECT_EQ(IGlobal::uuid, m_hostState.uuid());
    EXPECT_EQ(IGlobal::countryCode, "GB");
    EXPECT_EQ(IGlobal::languageCode, "en");
    EXPECT_EQ(IGlobal::versionCode, BuildSettings::hostVersionCode);
    EXPECT_EQ(IGlobal::keySign, BuildSettings::hostKeySign);
}

TEST_F(DesktopHostTest, DeviceAnswerWaitsForTheDelayOrNeverComes) {
    DesktopHost delayed(m_engine, m_hostState, settings(2.0));
    delayed.call("getDeviceInfo", {});
    // One frame short of two seconds is too early. The two frames that follow end one frame past
    // the mark, which leaves room for rounding in the added steps.
    m_driver.runFor(2.0 - frame);
    EXPECT_EQ(IGlobal::uuid, std::nullopt);
    m_driver.runFor(2 * frame);
    EXPECT_TRUE(IGlobal::uuid);

    // The delayed answer has filled this in, and the next check needs it to be unset.
    IGlobal::uuid.reset();
    DesktopHost withheld(m_engine, m_hostState, settings(std::nullopt));
    LogCapture log;
    withheld.call("getDeviceInfo", {});
    // This is fifteen times the delay used above. The log line tells an answer held back on
    // purpose from a call that got lost.
    m_driver.runFor(30.0);
    EXPECT_EQ(IGlobal::uuid, std::nullopt);
    EXPECT_TRUE(log.contains(LogLevel::Info, "withheld"));
}

struct MethodCase {
    const char* method;
    HostArgs args;
    // A fragment of the line logged, and its level.
    std::string logged;
    LogLevel level;
    // Whether the call must also be kept in storeCalls.
    bool recorded;
};

TEST_F(DesktopHostTest, StoreMethodsGoToTheStoreAndOthersAreLogged) {
    DesktopHost host(m_engine, m_hostState, settings(0.0));
    // Arguments are logged as JSON, so a list inside the arguments and a null keep their shape. A
    // method that the host knows but cannot offer is logged as Info, and a name it does not know
    // as an Error.
    const MethodCase cases[] = {
        {"InitSku",
         {std::vector<std::string>{"sku.a", "sku.b"}, nullptr},
         "Sandbox store: \"InitSku\" [[\"sku.a\",\"sku.b\"],null]",
         LogLevel::Info,
         true},
        {"GooglePay",
         {"sku.a", "u_10"},
         "Sandbox store: \"GooglePay\" [\"sku.a\",\"u_10\"]",
         LogLevel::Info,
         true},
        {"consumeInventory", {"u_10"}, "Sandbox store: \"consumeInventory\"", LogLevel::Info, true},
        {"QueryOrder", {}, "Sandbox store: \"QueryOrder\" []", LogLevel::Info, true},
        {"requestComment", {}, "\"requestComment\" is not available on the desktop", LogLevel::Info, false},
        {"googleLogin", {}, "\"googleLogin\" is not available on the desktop", LogLevel::Info, false},
        {"googleLogout", {}, "\"googleLogout\" is not available on the desktop", LogLevel::Info, false},
        {"checkNotifySetting", {}, "\"checkNotifySetting\" is not available", LogLevel::Info, false},
        {"setNotifySetting", {}, "\"setNotifySetting\" is not available", LogLevel::Info, false},
        {"SystemShareUrl", {"c", "t", "s"}, "\"SystemShareUrl\" is not available", LogLevel::Info, false},
        {"FBShareUrl", {"u", "q"}, "\"FBShareUrl\" is not available", LogLevel::Info, false},
        {"getClipContent", {}, "\"getClipContent\" is not available", LogLevel::Info, false},
        {"launchRockets", {"now"}, "no method \"launchRockets\"", LogLevel::Error, false},
    };
    for (const MethodCase& c : cases) {
        SCOPED_TRACE(c.method);
        // One host serves all rows and its list keeps growing, so the check is on the difference:
        // one more call for a store method, none for the others.
        const size_t before = host.storeCalls().size();
        LogCapture log;
        host.call(c.method, c.args);
        EXPECT_TRUE(log.contains(c.level, c.logged));
        EXPECT_EQ(host.storeCalls().size(), before + (c.recorded ? 1 : 0));
        if (c.recorded) {
            EXPECT_EQ(host.storeCalls().back().method, c.method);
            EXPECT_EQ(host.storeCalls().back().args, c.args);
        }
    }
}

TEST(HostStateTest, OneIdentifierPerDataFolder) {
    TempFolder first;
    TempFolder second;
    auto made = HostState::open(first.path());
    ASSERT_TRUE(made.ok());
    EXPECT_TRUE(isUuidV4(made.value().uuid())) << made.value().uuid();
    auto reopened = HostState::open(first.path());
    ASSERT_TRUE(reopened.ok());
    EXPECT_EQ(reopened.value().uuid(), made.value().uuid());
    // Read from the file itself, which shows that the identifier is on disk and not merely held by
    // the object that made it.
    EXPECT_EQ(nlohmann::json::parse(readBytes(first / HostState::fileName))["uuid"], made.value().uuid());
    auto other = HostState::open(second.path());
    ASSERT_TRUE(other.ok());
    EXPECT_NE(other.value().uuid(), made.value().uuid());
}

// A folder where nothing can be stored still starts: the identifier lasts for the run.
TEST(HostStateTest, AnIdentifierThatCannotBeStoredLastsForTheRun) {
    TempFolder folder;
    const LogCapture log;
    // The temporary file's name is taken by a folder that cannot be removed.
    std::filesystem::create_directories(folder / (std::string(HostState::fileName) + ".tmp") / "full");
    auto state = HostState::open(folder.path());
    ASSERT_TRUE(state.ok());
    EXPECT_TRUE(isUuidV4(state.value().uuid()));
    // The state is written under the temporary name first. With that name blocked, no state file
    // may appear, not even a partial one.
    EXPECT_FALSE(std::filesystem::exists(folder / HostState::fileName));
    EXPECT_TRUE(log.contains(LogLevel::Error, "it lasts for this run only"));
}

TEST(HostStateTest, DamagedStateIsKeptAsideAndReplaced) {
    // The three kinds of damage are valid JSON with a malformed identifier, JSON that breaks off,
    // and valid JSON with an array at the top where an object belongs.
    for (const std::string damaged : {"{\"uuid\": \"not-a-uuid\"}", "{trunc", "[]"}) {
        SCOPED_TRACE(damaged);
        TempFolder folder;
        writeBytes(folder / HostState::fileName, damaged);
        LogCapture log;
        auto state = HostState::open(folder.path());
        ASSERT_TRUE(state.ok());
        EXPECT_TRUE(isUuidV4(state.value().uuid()));
        EXPECT_TRUE(log.contains(LogLevel::Error, "is damaged"));
        size_t kept = 0;
        // The name of the copy goes on after ".damaged-" with a part that the test does not know,
        // so the folder is searched by prefix.
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            kept +=
                entry.path().filename().string().starts_with(std::string(HostState::fileName) + ".damaged-");
        EXPECT_EQ(kept, 1u);
    }
}

TEST(HostStateTest, AFolderThatCannotBeWrittenRunsWithAnIdentifierForTheRun) {
    const LogCapture log;
    // Folders cannot be created under /proc even with full rights, so this also fails for a test
    // run as root, where permission bits on an ordinary folder would not stop the write.
    auto state = HostState::open("/proc/velnor-no-such-folder");
    ASSERT_TRUE(state.ok());
    EXPECT_TRUE(isUuidV4(state.value().uuid()));
    EXPECT_TRUE(log.contains(LogLevel::Error, "it lasts for this run only"));
}

TEST(HostStateTest, IdentifiersAreRandomVersionFourUuids) {
    std::set<std::string> seen;
    // Any repeat among the 200 would leave the set smaller than the number of rounds.
    for (int i = 0; i < 200; ++i) {
        auto uuid = makeUuidV4();
        ASSERT_TRUE(uuid.ok());
        ASSERT_TRUE(isUuidV4(uuid.value())) << uuid.value();
        seen.insert(uuid.value());
    }
    EXPECT_EQ(seen.size(), 200u);
    // Each of these breaks a single rule. The third group must begin with 4 and here begins with
    // 3; the fourth must begin with 8, 9, a or b and in the next line begins with 7; the last has
    // the right digits in capitals.
    EXPECT_FALSE(isUuidV4("0b7c4f7e-5a7d-3c55-9a1b-2f6f1a4d9e01")) << "version 3";
    EXPECT_FALSE(isUuidV4("0b7c4f7e-5a7d-4c55-7a1b-2f6f1a4d9e01")) << "not the RFC variant";
    EXPECT_FALSE(isUuidV4("0B7C4F7E-5A7D-4C55-9A1B-2F6F1A4D9E01")) << "upper case";
}

TEST(HostLocaleTest, CodesFromLocaleNames) {
    // The encoding after the dot and the modifier after the @ are dropped, and the country is
    // raised to upper case, so zh_cn gives CN. A plain language such as de leaves the country
    // empty, while C and POSIX, which name no language, fall back to en and US.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"en_GB.UTF-8", "en", "GB"},   {"pt_BR@euro", "pt", "BR"}, {"de", "de", ""},
        {"fil_PH.UTF-8", "fil", "PH"}, {"C", "en", "US"},          {"C.UTF-8", "en", "US"},
        {"POSIX", "en", "US"},         {"", "en", "US"},           {"zh_cn", "zh", "CN"},
    };
    for (const auto& [name, language, country] : cases) {
        SCOPED_TRACE(name);
        const HostLocale locale = HostLocale::fromName(name);
        EXPECT_EQ(locale.languageCode, language);
        EXPECT_EQ(locale.countryCode, country);
    }
}

} // namespace
