/*
 * Encrypts and decrypts through one shared routine over OpenSSL's EVP interface, with the
 * direction as a parameter. The public functions only choose the direction and the form of the
 * result: an optional string, or a buffer the caller keeps.
 */
#include "economy/Aes128Cbc.h"

#include <cassert>
#include <memory>
#include <openssl/evp.h>

namespace {

enum class Direction { Encrypt, Decrypt };

// Lets unique_ptr free the context on every early return.
struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// On false, output may hold leftover or partial bytes, so callers must use it only after true.
bool run(Direction direction, std::string_view input, std::string_view key, std::string_view iv,
         std::string& output) {
    // OpenSSL gets bare pointers without lengths and reads 16 bytes from each.
    assert(key.size() == Aes128Cbc::keySize && iv.size() == Aes128Cbc::keySize);
    const std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!context) {
        return false;
    }
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    const auto* ivBytes = reinterpret_cast<const unsigned char*>(iv.data());
    const int encrypting = direction == Direction::Encrypt ? 1 : 0;
    if (EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, keyBytes, ivBytes, encrypting) != 1) {
        return false;
    }
    // Room for the input plus one block of padding.
    output.resize(input.size() + Aes128Cbc::keySize);
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    int written = 0;
    if (EVP_CipherUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1) {
        return false;
    }
    int finalWritten = 0;
    // When decrypting, this call checks the padding, so a wrong key or a cut-off text usually
    // fails here rather than in the update.
    if (EVP_CipherFinal_ex(context.get(), out + written, &finalWritten) != 1) {
        return false;
    }
    // Encrypting 20 bytes makes room for 36; the update writes 16, the final step 16, and the text
    // is cut to 32.
    output.resize(static_cast<size_t>(written + finalWritten));
    return true;
}

// Turns a failure into no value, which also drops any partial output.
std::optional<std::string> run(Direction direction, std::string_view input, std::string_view key,
                               std::string_view iv) {
    std::string output;
    if (!run(direction, input, key, iv, output)) {
        return std::nullopt;
    }
    return output;
}

} // namespace

namespace Aes128Cbc {

std::optional<std::string> encrypt(std::string_view plain, std::string_view key, std::string_view iv) {
    return run(Direction::Encrypt, plain, key, iv);
}

bool encrypt(std::string_view plain, std::string_view key, std::string_view iv, std::string& cipher) {
    return run(Direction::Encrypt, plain, key, iv, cipher);
}

std::optional<std::string> decrypt(std::string_view cipher, std::string_view key, std::string_view iv) {
    return run(Direction::Decrypt, cipher, key, iv);
}

} // namespace Aes128Cbc
