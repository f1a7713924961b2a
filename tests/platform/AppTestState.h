#pragma once

#include "core/BookManager.h"
#include "core/BuildSettings.h"
#include "core/GameData.h"
#include "core/IGlobal.h"
#include "core/PhoneInfo.h"
#include "economy/LocalSaveManager.h"
#include "economy/NetworkTime.h"
#include "engine/core/Log.h"
#include "engine/device/Preferences.h"
#include "engine/res/Resources.h"
#include "platform/PayManager.h"
#include "platform/SocialLoginSdk.h"
#include "tests/engine/device/RefusingStore.h"
#include "tests/engine/device/TempFolder.h"
#include "tests/platform/AppGlobals.h"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>

// The app's process-wide state, emptied for one test and again after it: the
// global holders, the catalogue lists, an empty save in a fresh preference
// store, the asset folders of the test run, and a log that keeps every line.
// Network time is asked of a port on this machine where nothing answers, so
// start-up's timer falls back to the device clock without leaving the machine.
class AppTestState {
public:
    AppTestState() {
        resetAppGlobals();
        auto store = Preferences::open(m_folder / "preferences.json");
        EXPECT_TRUE(store.ok());
        m_preferences.emplace(std::move(store.value()));
        Preferences::setCurrent(&*m_preferences);
        LocalSaveManager::loadLocalSave();
        EngineLog::setVerbose(true);
        NetworkTime::GetInstance().setServerOverride("127.0.0.1");
        NetworkTime::GetInstance().setPort(9);
        NetworkTime::GetInstance().setReceiveTimeout(std::chrono::milliseconds(100));
    }
    ~AppTestState() {
        resetAppGlobals();
        Preferences::setCurrent(nullptr);
        EngineLog::setVerbose(false);
        EngineLog::setFilter(LogFilter::All);
    }
    AppTestState(const AppTestState&) = delete;
    AppTestState& operator=(const AppTestState&) = delete;

    const std::filesystem::path& folder() const { return m_folder.path(); }
    // The preference store refuses every write, as a full or read-only storage does, or writes again.
    void refuseWrites(bool refuse) const { ::refuseWrites(m_preferences->file(), refuse); }

private:
    TempFolder m_folder;
    std::optional<Preferences> m_preferences;
};
