#pragma once

#include "engine/device/DeviceResult.h"

#include <filesystem>
#include <string>

// What the desktop host keeps about its installation, in "host-state.json" in
// the data folder: the installation identifier, made once. A new data folder is
// a new installation.
class HostState {
public:
    static constexpr const char* fileName = "host-state.json";

    // Reads the state, or makes and stores a new one when the folder has none.
    // A damaged file is renamed aside, with an error line, and replaced.
    static DeviceResult<HostState> open(const std::filesystem::path& dataDir);

    const std::string& uuid() const { return m_uuid; }

private:
    explicit HostState(std::string uuid)
        : m_uuid(std::move(uuid)) {}

    std::string m_uuid;
};

// A random (version 4) UUID in its 36-character lower-case form, from the
// cryptographic random source.
DeviceResult<std::string> makeUuidV4();

// True for the 36-character form of a version 4 UUID.
bool isUuidV4(std::string_view text);
