/*
 * Forwards named calls and their arguments to the host activity. Init has to run first, because
 * CallNative uses the handle stored on the single instance; without a host, calls are logged and
 * dropped. The answers do not come back through these methods, which return nothing.
 */
#include "platform/NativeSender.h"

#include "engine/core/Log.h"
#include "platform/Native.h"

void callHostMethod(HostActivity* host, const std::string& methodName, const HostArgs& args) {
    if (!host) {
        Debug::LogError("Host call \"" + methodName + "\" dropped: there is no host activity");
        return;
    }
    host->call(methodName, args);
}

void NativeSender::Init() {
    // The handle is fetched here once and kept, so a host activity that appears later is not
    // picked up until Init runs again.
    instance()->jo = HostActivity::instance();
    if (!instance()->jo)
        Debug::LogError("NativeSender: there is no host activity; host calls will be dropped");
}

void NativeSender::CallNative(const std::string& methodName, const HostArgs& args) {
    callHostMethod(instance()->jo, methodName, args);
}

void NativeSender::NativeGetDeviceInfo() {
    Debug::Log("准备获取手机信息");
    CallNative("getDeviceInfo");
}

void NativeSender::CloseOrder(const std::string& centerOrderNo) {
    CallNative("consumeInventory", {centerOrderNo});
}

void NativeSender::LaunchAppStore() {
    Debug::Log("准备拉起评分");
    Native::CallNative("requestComment");
}

void NativeSender::NativeGoogleLogin() {
    CallNative("googleLogin");
}

void NativeSender::NativeGoogleLogout() {
    CallNative("googleLogout");
}

void NativeSender::checkNotifySetting() {
    CallNative("checkNotifySetting");
}

void NativeSender::InitNotifySetting() {
    checkNotifySetting();
}

void NativeSender::setNotifySetting() {
    CallNative("setNotifySetting");
}
