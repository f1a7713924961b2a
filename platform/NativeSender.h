#pragma once

#include "engine/core/Singleton.h"
#include "engine/device/HostActivity.h"

#include <string>

// Calls the host: the device information, order consumption and the phone
// services. Single instance on the node "NativeSender".
class NativeSender : public SingleInstance<NativeSender> {
public:
    // Binds the sender to the host activity.
    static void Init();
    // Calls `methodName` on the host with the arguments in order.
    static void CallNative(const std::string& methodName, const HostArgs& args = {});

    // "getDeviceInfo": the host answers with a "device" message.
    static void NativeGetDeviceInfo();
    // "consumeInventory": the store consumes the order so it is never delivered again.
    static void CloseOrder(const std::string& centerOrderNo);
    // "requestComment" through Native: the store's rating page.
    static void LaunchAppStore();
    static void NativeGoogleLogin();
    static void NativeGoogleLogout();
    // "checkNotifySetting": the host answers with a "notifySetting" message.
    static void checkNotifySetting();
    static void InitNotifySetting();
    static void setNotifySetting();

private:
    // The host activity; null until Init, or when the app runs without a host.
    HostActivity* jo = nullptr;
};

// Calls a method on a host handle; a missing host logs an error and drops the call.
void callHostMethod(HostActivity* host, const std::string& methodName, const HostArgs& args);
