/*
 * Loads, makes and uses an Ed25519 key pair through OpenSSL. A key comes either from parsing a PEM
 * file or from generating a pair that is saved before it is handed out; signing, verifying and
 * exporting the public half then work on that key in memory. OpenSSL failures come back as an
 * error, an empty string or false.
 */
#include "platform/host/StoreKey.h"

#include "economy/Base64.h"
#include "engine/core/Log.h"
#include "engine/device/DurableFile.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>

namespace {

constexpr mode_t ownerOnly = 0600;

// Takes over the key: copies of the pointer share it, and the last one frees it.
std::shared_ptr<EVP_PKEY> owned(EVP_PKEY* key) {
    return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
}

std::shared_ptr<EVP_PKEY> readPem(const std::string& pem) {
    // The BIO reads straight from pem's memory without copying it, so pem must outlive the BIO.
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio)
        return nullptr;
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    // Other key types parse just as well, but the 32 and 64 byte buffers used later fit Ed25519.
    if (key && EVP_PKEY_get_id(key) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return key ? owned(key) : nullptr;
}

std::optional<std::string> writePem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    if (!bio)
        return std::nullopt;
    std::optional<std::string> pem;
    if (PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr) == 1) {
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        // data points into the BIO's own memory, so the text is copied out before BIO_free.
        pem = std::string(data, static_cast<size_t>(size));
    }
    BIO_free(bio);
    return pem;
}

} // namespace

DeviceResult<std::optional<StoreKey>> StoreKey::open(const std::filesystem::path& file) {
    auto stored = DurableFile::read(file);
    if (!stored.ok())
        return stored.error();
    // An absent file is an empty success, which lets the caller tell "no key yet" from a damaged
    // or unreadable one.
    if (!stored.value())
        return std::optional<StoreKey>();
    std::shared_ptr<EVP_PKEY> key = readPem(*stored.value());
    if (!key)
        return DeviceError{file.string() + " holds no Ed25519 private key"};
    struct stat info {};
    // The mask picks the group and other bits: 0644 gives 044, 0600 gives 0.
    if (::stat(file.c_str(), &info) == 0 && (info.st_mode & 077) != 0) {
        Debug::LogWarning("Sandbox store: " + file.string() + " was readable by others; now 0600");
        ::chmod(file.c_str(), ownerOnly);
    }
    return std::optional<StoreKey>(StoreKey(std::move(key)));
}

DeviceResult<StoreKey> StoreKey::create(const std::filesystem::path& file) {
    EVP_PKEY* made = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    if (!made)
        return DeviceError{"the Ed25519 store key could not be made"};
    std::shared_ptr<EVP_PKEY> key = owned(made);
    const std::optional<std::string> pem = writePem(key.get());
    if (!pem)
        return DeviceError{"the store key could not be written as PEM"};
    // The key is returned only once it is stored, so nothing gets signed with a key that a restart
    // would lose.
    if (DeviceStatus status = DurableFile::replace(file, *pem); !status.ok())
        return status.error();
    Debug::Log("Sandbox store: made a new signing key in " + file.string());
    return StoreKey(std::move(key));
}

std::string StoreKey::publicKey() const {
    std::string raw(32, '\0');
    size_t length = raw.size();
    if (EVP_PKEY_get_raw_public_key(m_key.get(), reinterpret_cast<unsigned char*>(raw.data()), &length) != 1)
        return {};
    raw.resize(length);
    return Base64::encode(raw);
}

std::string StoreKey::sign(std::string_view message) const {
    std::string signature(64, '\0');
    size_t length = signature.size();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const bool ok =
        context && EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key.get()) == 1 &&
        EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
    EVP_MD_CTX_free(context);
    if (!ok)
        return {};
    signature.resize(length);
    return signature;
}

bool StoreKey::verify(std::string_view message, std::string_view signature) const {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // Only a result of 1 means a match; a wrong signature and an OpenSSL error both give false.
    // The private key also holds the public half that this needs.
    const bool ok =
        context && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, m_key.get()) == 1 &&
        EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                         reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
    EVP_MD_CTX_free(context);
    return ok;
}
