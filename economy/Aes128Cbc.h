#pragma once

#include <optional>
#include <string>
#include <string_view>

// AES-128 in CBC mode with PKCS#7 padding. The key and the initialisation
// vector are 16 bytes each.
namespace Aes128Cbc {

inline constexpr size_t keySize = 16;

// No value only when the cipher library itself fails.
std::optional<std::string> encrypt(std::string_view plain, std::string_view key, std::string_view iv);
// The same into `cipher`, which keeps its capacity between calls; false when the library fails.
bool encrypt(std::string_view plain, std::string_view key, std::string_view iv, std::string& cipher);

// No value when the cipher text is not a whole number of blocks or its padding
// is wrong after decryption (a wrong key, or damaged data).
std::optional<std::string> decrypt(std::string_view cipher, std::string_view key, std::string_view iv);

} // namespace Aes128Cbc
