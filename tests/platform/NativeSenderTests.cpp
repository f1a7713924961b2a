/*
 * Runs the outgoing calls of the bridge against a recording host and compares what arrives there:
 * the method name, the arguments and their order. A table drives the first test, with a lambda per
 * row that makes the call. The second test makes two calls with no host present and reads the log
 * instead. The host's record and the log gather entries as they go, so a row starts by clearing
 * the one and opening a new capture of the other.
 */
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "platform/Native.h"
#include "platform/NativeSender.h"
#include "tests/platform/AppTestState.h"
#include "tests/platform/FakeHost.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

struct HostMethodCase {
    const char* name;
    std::function<void()> send;
    FakeHost::Call expected;
    // The line logged before the call, or empty.
    std::string logged;
};

TEST(NativeSenderTest, EveryHostMethodGoesOutWithItsArgumentsInOrder) {
    AppTestState state;
    FakeHost host;
    Engine engine;
    {
        // Whatever the two Init calls log goes into this capture, which ends with the block and so
        // stays out of the first row's lines.
        LogCapture quiet;
        NativeSender::Init();
        Native::Init();
    }
    // The first column is for the trace alone, as the host may know the method by another name:
    // CloseOrder arrives as consumeInventory, and InitNotifySetting arrives as the same call as
    // checkNotifySetting.
    const HostMethodCase cases[] = {
        {"NativeGetDeviceInfo",
         [] { NativeSender::NativeGetDeviceInfo(); },
         {"getDeviceInfo", {}},
         "准备获取手机信息"},
        {"CloseOrder", [] { NativeSender::CloseOrder("u_10"); }, {"consumeInventory", {"u_10"}}, ""},
        {"LaunchAppStore", [] { NativeSender::LaunchAppStore(); }, {"requestComment", {}}, "准备拉起评分"},
        {"NativeGoogleLogin", [] { NativeSender::NativeGoogleLogin(); }, {"googleLogin", {}}, ""},
        {"NativeGoogleLogout", [] { NativeSender::NativeGoogleLogout(); }, {"googleLogout", {}}, ""},
        {"checkNotifySetting", [] { NativeSender::checkNotifySetting(); }, {"checkNotifySetting", {}}, ""},
        {"InitNotifySetting", [] { NativeSender::InitNotifySetting(); }, {"checkNotifySetting", {}}, ""},
        {"setNotifySetting", [] { NativeSender::setNotifySetting(); }, {"setNotifySetting", {}}, ""},
        {"SystemShareUrl",
         [] { Native::SystemShareUrl("content", "title", "subject"); },
         {"SystemShareUrl", {"content", "title", "subject"}},
         ""},
        {"FBShareUrl",
         [] { Native::FBShareUrl("https://example.org/b", "quote"); },
         {"FBShareUrl", {"https://example.org/b", "quote"}},
         ""},
        {"getClipboardContent", [] { Native::getClipboardContent(); }, {"getClipContent", {}}, ""},
        {"GooglePay through Native",
         [] {
             Native::CallNative("GooglePay", {"sku.a", "u_10"});
         },
         {"GooglePay", {"sku.a", "u_10"}},
         ""},
    };
    for (const HostMethodCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the comparison with a single call would fail from the second row on.
        host.calls.clear();
        LogCapture log;
        c.send();
        EXPECT_EQ(host.calls, std::vector<FakeHost::Call>{c.expected});
        const auto lines = log.lines();
        if (c.logged.empty()) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].text, c.logged);
        }
    }
}

TEST(NativeSenderTest, WithoutAHostCallsAreDroppedWithAnErrorLine) {
    AppTestState state;
    Engine engine;
    LogCapture log;
    NativeSender::Init();
    // One call goes through a sender method and one straight through CallNative. The error names
    // the host's method, so CloseOrder is reported as consumeInventory.
    NativeSender::CloseOrder("u_10");
    Native::CallNative("QueryOrder");
    EXPECT_TRUE(log.contains(LogLevel::Error, "Host call \"consumeInventory\" dropped"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "Host call \"QueryOrder\" dropped"));
}

} // namespace
