/*
 * Checks receipt signatures and makes short log names for secrets, both through OpenSSL. Neither
 * function keeps state between calls, and malformed keys or signatures yield false rather than an
 * error.
 */
#include "platform/StoreSignature.h"

#include "economy/Base64.h"

#include <memory>
#include <openssl/evp.h>
#include <openssl/sha.h>

namespace StoreSignature {

bool verify(std::string_view publicKey, std::string_view receipt, std::string_view signature) {
    const std::optional<std::string> key = Base64::decode(publicKey);
    const std::optional<std::string> bytes = Base64::decode(signature);
    if (!key || key->size() != 32 || !bytes || bytes->size() != 64)
        return false;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(key->data()), key->size()),
        EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Ed25519 does its own hashing, so no digest is named and the whole receipt goes in at once.
    // The chain stops at a null key or context, and the comparison with 1 treats error returns as
    // a failed check.
    return pkey && context &&
           EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) == 1 &&
           EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(bytes->data()),
                            bytes->size(), reinterpret_cast<const unsigned char*>(receipt.data()),
                            receipt.size()) == 1;
}

std::string fingerprint(std::string_view secret) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), digest);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    // Six bytes give twelve digits, high half first: 0x3F becomes "3f".
    for (int i = 0; i < 6; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0x0F];
    }
    return out;
}

} // namespace StoreSignature
