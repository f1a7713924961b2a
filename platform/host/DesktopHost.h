#pragma once

#include "engine/device/HostActivity.h"
#include "platform/host/HostLocale.h"
#include "platform/host/SandboxStore.h"

#include <optional>
#include <string>
#include <vector>

class Engine;

// Plays the phone's host activity on the desktop. "getDeviceInfo" is answered
// with a "device" message built from the installation identifier, the process
// locale and the build's version code and key-sign text; store methods go to
// the sandbox store, which keeps its orders in the host state, and are
// recorded; phone services the desktop lacks log that they are not available.
// A method the host does not know logs an error. Answers reach the app's
// receiver on a later tick, as a phone's do.
class DesktopHost final : public HostActivity {
public:
    struct Settings {
        HostLocale locale;
        // Seconds of unscaled time before the "device" answer goes out (0: it
        // arrives on the next tick); none withholds it.
        std::optional<double> deviceDelay = 0.0;
        StoreMode store;
        // The store's product table: what its sheet shows of each product.
        std::vector<SandboxStore::Product> products;
    };
    struct Call {
        std::string method;
        HostArgs args;
    };

    // The state must outlive the host.
    DesktopHost(Engine& engine, HostState& state, Settings settings);
    ~DesktopHost() override;
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    void call(const std::string& method, const HostArgs& args) override;

    // The store methods called so far, in order.
    const std::vector<Call>& storeCalls() const { return m_storeCalls; }
    // The device record as the "device" message carries it.
    std::string deviceRecord() const;
    SandboxStore& store() { return m_store; }

private:
    void answerDeviceInfo();
    void sendDueAnswers();

    Engine& m_engine;
    HostState& m_state;
    Settings m_settings;
    SandboxStore m_store;
    std::vector<Call> m_storeCalls;
    // Unscaled engine times at which a "device" answer is due.
    std::vector<double> m_dueAnswers;
    int m_system = 0;
};
