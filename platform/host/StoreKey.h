#pragma once

#include "engine/device/DeviceResult.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

typedef struct evp_pkey_st EVP_PKEY;

// The sandbox store's signing key (Ed25519), kept as PEM in a file readable
// by its owner only. The key itself is never logged.
class StoreKey {
public:
    static constexpr const char* fileName = "store-key.pem";

    // Reads the key from the file, or makes one and stores it there (0600)
    // when the file does not exist.
    static DeviceResult<StoreKey> openOrCreate(const std::filesystem::path& file);

    // The raw 64-byte signature of the message.
    std::string sign(std::string_view message) const;
    bool verify(std::string_view message, std::string_view signature) const;

private:
    explicit StoreKey(std::shared_ptr<EVP_PKEY> key)
        : m_key(std::move(key)) {}

    std::shared_ptr<EVP_PKEY> m_key;
};
