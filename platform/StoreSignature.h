#pragma once

#include <optional>
#include <string>
#include <string_view>

// The store's signature of its purchase receipts: Ed25519, the public key and
// the signature each in Base64 (the key's 32 raw bytes, the signature's 64).
namespace StoreSignature {

// True when `signature` is the key's signature of `receipt`; false for a key
// or signature that is not Base64 of the right size.
bool verify(std::string_view publicKey, std::string_view receipt, std::string_view signature);

// A short, stable name of a receipt, token or signature for log lines, which
// never carry the text itself: the first 12 hex digits of its SHA-256.
std::string fingerprint(std::string_view secret);

} // namespace StoreSignature
