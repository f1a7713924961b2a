#pragma once

#include "economy/CToolsAes.h"
#include "economy/LocalSaveManager.h"
#include "economy/ThemeManager.h"
#include "economy/UserData.h"
#include "engine/core/LogCapture.h"
#include "engine/device/Preferences.h"
#include "tests/engine/device/RefusingStore.h"
#include "tests/engine/device/TempFolder.h"
#include "tests/platform/AppGlobals.h"

#include <cstdlib>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>

// A preference store of its own in a temporary folder, made current, and the
// economy's static state as a fresh launch has it after load stage 1. Log lines
// are captured, so tests assert the ones they expect.
class EconomyTest : public testing::Test {
protected:
    void SetUp() override { restart(); }
    void TearDown() override { Preferences::setCurrent(nullptr); }

    // What a new run does: opens the store from its file and loads the save,
    // with every counter and preference back at its launch value.
    void restart() {
        Preferences::setCurrent(nullptr);
        m_store.reset();
        DeviceResult<Preferences> opened = Preferences::open(m_folder / "prefs.json");
        ASSERT_TRUE(opened.ok());
        m_store.emplace(std::move(opened.value()));
        Preferences::setCurrent(&*m_store);
        resetAppGlobals();
        LocalSaveManager::loadLocalSave();
    }

    // Stores a raw value under "localSave" and starts a new run on it.
    void restartWithStored(const std::string& value) {
        ASSERT_TRUE(m_store->setString(LocalSaveManager::saveKey, value).ok());
        restart();
    }

    // Stores a document the way the app does and starts a new run on it.
    void restartWithDocument(const std::string& json) {
        restartWithStored(CToolsAes::AesEncrypt(json).value());
    }

    // The store refuses every write, as a full or read-only storage does, or writes again.
    void refuseWrites(bool refuse) { ::refuseWrites(m_store->file(), refuse); }

    Preferences& store() { return *m_store; }
    std::string stored() const { return m_store->getString(LocalSaveManager::saveKey); }
    // What the store's file holds under "localSave", which a failed write leaves behind the store.
    std::string storedOnDisk() const {
        return Preferences::inspect(m_store->file()).value().getString(LocalSaveManager::saveKey);
    }
    const LocalSaveManager::Document& document() const { return LocalSaveManager::document(); }

    TempFolder m_folder;
    std::optional<Preferences> m_store;
    LogCapture m_log;
};

inline std::string hexOf(std::string_view bytes) {
    std::string hex;
    for (const char c : bytes) {
        hex += fmt::format("{:02x}", static_cast<unsigned char>(c));
    }
    return hex;
}

// Runs the OpenSSL command-line tool on a file of the folder with the build's
// key and IV; no value when it fails.
inline std::optional<std::string> runOpenSsl(const TempFolder& folder, const std::string& direction,
                                             const std::string& input) {
    writeBytes(folder / "openssl-in", input);
    const std::string command =
        fmt::format("openssl enc {} -aes-128-cbc -K {} -iv {} -base64 -A -in '{}' -out '{}' 2>/dev/null",
                    direction, hexOf(CToolsAes::PrivateKey), hexOf(CToolsAes::IV),
                    (folder / "openssl-in").string(), (folder / "openssl-out").string());
    if (std::system(command.c_str()) != 0) {
        return std::nullopt;
    }
    return readBytes(folder / "openssl-out");
}
