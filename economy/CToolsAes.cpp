/*
 * Chains the cipher and Base64 to turn save text into its stored form and back. Decryption undoes
 * the steps in reverse order and reports which one failed.
 */
#include "economy/CToolsAes.h"

#include "economy/Aes128Cbc.h"
#include "economy/Base64.h"
#include "engine/device/Utf8.h"

std::optional<std::string> CToolsAes::AesEncrypt(std::string_view str) {
    std::string cipher;
    std::string text;
    if (!encryptInto(str, cipher, text)) {
        return std::nullopt;
    }
    return text;
}

bool CToolsAes::encryptInto(std::string_view str, std::string& cipher, std::string& text) {
    if (str.empty() || !Aes128Cbc::encrypt(str, PrivateKey, IV, cipher)) {
        return false;
    }
    Base64::encode(cipher, text);
    return true;
}

std::optional<std::string> CToolsAes::AesDecrypt(std::string_view str) {
    return decrypt(str).text;
}

AesDecryption CToolsAes::decrypt(std::string_view str) {
    if (str.empty()) {
        return {std::nullopt, AesDecryptFailure::Empty};
    }
    const std::optional<std::string> cipher = Base64::decode(str);
    if (!cipher) {
        return {std::nullopt, AesDecryptFailure::NotBase64};
    }
    std::optional<std::string> plain = Aes128Cbc::decrypt(*cipher, PrivateKey, IV);
    // A wrong key can leave valid padding by chance, so the UTF-8 test catches garbage that the
    // cipher accepted.
    if (!plain || !isValidUtf8(*plain)) {
        return {std::nullopt, AesDecryptFailure::NotDecryptable};
    }
    // The failure value is only a filler here, since text is present.
    return {std::move(plain), AesDecryptFailure::Empty};
}
