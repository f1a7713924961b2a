#pragma once

#include "engine/device/HostActivity.h"
#include "platform/host/HostLocale.h"

#include <optional>
#include <string>
#include <vector>

class Engine;

// Plays the phone's host activity on the desktop. "getDeviceInfo" is answered
// with a "device" message built from the installation identifier, the process
// locale and the build's version code and key-sign text; store methods are
// recorded and logged; phone services the desktop lacks log that they are not
// available. A method the host does not know logs an error.
class DesktopHost final : public HostActivity {
public:
    struct Settings {
        std::string uuid;
        HostLocale locale;
        // Seconds of unscaled time before the "device" answer goes out (0: it
        // arrives on the next tick); none withholds it.
        std::optional<double> deviceDelay = 0.0;
    };
    struct Call {
        std::string method;
        HostArgs args;
    };

    DesktopHost(Engine& engine, Settings settings);
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    void call(const std::string& method, const HostArgs& args) override;

    // The store methods called so far, in order.
    const std::vector<Call>& storeCalls() const { return m_storeCalls; }
    // The device record as the "device" message carries it.
    std::string deviceRecord() const;

private:
    void answerDeviceInfo();
    void sendDueAnswers();

    Engine& m_engine;
    Settings m_settings;
    std::vector<Call> m_storeCalls;
    // Unscaled engine times at which a "device" answer is due.
    std::vector<double> m_dueAnswers;
    int m_system = 0;
};
