#pragma once

#include "economy/EconomySettings.h"

#include <optional>
#include <string>
#include <string_view>

// Why CToolsAes::decrypt gave no text.
enum class AesDecryptFailure {
    // Nothing to decrypt: the text was empty.
    Empty,
    NotBase64,
    // Base64, but not a cipher text of the configured key and IV, or not UTF-8 text once decrypted.
    NotDecryptable,
};

struct AesDecryption {
    std::optional<std::string> text;
    // Meaningful only when there is no text.
    AesDecryptFailure failure = AesDecryptFailure::Empty;
};

// The AES members of the app's toolbox: the stored form of the save document,
// Base64 of AES-128-CBC (PKCS#7) of the UTF-8 text, with the build's key and IV.
class CToolsAes {
public:
    // Their UTF-8 bytes are the 16-byte key and IV; the same IV serves every write.
    static inline const std::string PrivateKey = EconomySettings::saveAesKey;
    static inline const std::string IV = EconomySettings::saveAesIv;

    // None for an empty text, or when the cipher library fails.
    static std::optional<std::string> AesEncrypt(std::string_view str);
    // The same into `text`, through `cipher`; both keep their capacity between
    // calls, so a writer that keeps them allocates nothing once they have grown.
    static bool encryptInto(std::string_view str, std::string& cipher, std::string& text);
    // None for an empty text, a text that is not valid Base64, or one that does
    // not decrypt to UTF-8 text.
    static std::optional<std::string> AesDecrypt(std::string_view str);

    // AesDecrypt, saying why there is no text.
    static AesDecryption decrypt(std::string_view str);
};
