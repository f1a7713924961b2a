#pragma once

#include "engine/device/DeviceResult.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

typedef struct evp_pkey_st EVP_PKEY;

// The sandbox store's signing key (Ed25519), kept as PEM in a file readable
// by its owner only, written as durably as the store's orders. The key itself
// is never logged.
class StoreKey {
public:
    static constexpr const char* fileName = "store-key.pem";

    // Reads the key from the file; none when the file does not exist, an
    // error when it cannot be read or holds no Ed25519 private key.
    static DeviceResult<std::optional<StoreKey>> open(const std::filesystem::path& file);
    // Makes a new key and stores it in the file (DurableFile::replace: a
    // fresh 0600 file, never through a link), replacing what it held.
    static DeviceResult<StoreKey> create(const std::filesystem::path& file);

    // The public key as Base64 of its 32 bytes, as the app checks receipts with it.
    std::string publicKey() const;

    // The raw 64-byte signature of the message.
    std::string sign(std::string_view message) const;
    bool verify(std::string_view message, std::string_view signature) const;

private:
    explicit StoreKey(std::shared_ptr<EVP_PKEY> key)
        : m_key(std::move(key)) {}

    std::shared_ptr<EVP_PKEY> m_key;
};
