#pragma once

#include "engine/device/DeviceResult.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// String keys to string values, kept in one JSON file. Every change is written
// through to the file before it returns (see DurableFile::replace), so a crash
// at any moment leaves the file with either the old or the new contents. The
// generation before the last write stays beside it as "<name>.previous".
// Keys and values are UTF-8. A store is used from one thread.
class Preferences {
public:
    // What opening did about a damaged file.
    struct Recovery {
        // Where the damaged file was moved, or none when it could not be moved
        // (the next change replaces it).
        std::optional<std::filesystem::path> keptAs;
        // The store started from the previous generation; otherwise empty.
        bool fromPrevious = false;
    };

    // Loads the store kept in this file. A missing file gives an empty store. A
    // damaged file is renamed to "<name>.damaged-<unix time>", so its contents
    // are kept for inspection, and the store starts from the previous
    // generation, written back at once, or empty when that cannot be read
    // either; one error line says which. Fails, with an error line, only when
    // the file exists but cannot be read.
    static DeviceResult<Preferences> open(std::filesystem::path file);
    // Loads the store for reading only: changes nothing on disk, and a damaged
    // file is an error saying what is wrong with it.
    static DeviceResult<Preferences> inspect(std::filesystem::path file);

    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
    bool hasKey(std::string_view key) const;

    // A change whose write fails logs an error and returns it, and the store
    // still holds the change; see save() for why.
    DeviceStatus setString(std::string_view key, std::string_view value);
    DeviceStatus deleteKey(std::string_view key);
    DeviceStatus deleteAll();

    const std::filesystem::path& file() const { return m_file; }
    static std::filesystem::path previousGeneration(const std::filesystem::path& file);
    // What opening recovered from, once: later calls give none.
    std::optional<Recovery> takeRecovery();

    // The store the app opened at start-up, or null before it sets one. The app
    // owns the store; this only points at it.
    static Preferences* instance();
    static void setCurrent(Preferences* store);

private:
    Preferences(std::filesystem::path file, nlohmann::json values, bool fileHoldsValues);
    enum class OnDamage { MoveAside, Fail };
    static DeviceResult<Preferences> load(std::filesystem::path file, OnDamage onDamage);
    static Preferences recover(std::filesystem::path file, const std::string& problem);

    DeviceStatus saveIfChanged(bool changed);
    DeviceStatus save();

    std::filesystem::path m_file;
    // Always an object whose values are all strings.
    nlohmann::json m_values;
    // Set when the last write failed, so the file is behind the store.
    bool m_unsaved = false;
    // Set while the file is a good generation, one that may become the previous.
    bool m_fileIsGood = false;
    std::optional<Recovery> m_recovery;
};
