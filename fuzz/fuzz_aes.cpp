// The stored form of the save: Base64 of AES-128-CBC. Any text either gives a
// reason for having no save or a UTF-8 text that encrypts back to itself.
#include "economy/Aes128Cbc.h"
#include "economy/CToolsAes.h"
#include "fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSupport::quietLog();
    const std::string_view text = FuzzSupport::text(data, size);
    const AesDecryption decrypted = CToolsAes::decrypt(text);
    if (decrypted.text) {
        const std::optional<std::string> again = CToolsAes::AesEncrypt(*decrypted.text);
        if (!again || CToolsAes::decrypt(*again).text != decrypted.text)
            std::abort();
    }
    // The raw cipher under the build's key, and under a key taken from the input.
    (void)Aes128Cbc::decrypt(text, CToolsAes::PrivateKey, CToolsAes::IV);
    if (size >= 2 * Aes128Cbc::keySize)
        (void)Aes128Cbc::decrypt(text.substr(2 * Aes128Cbc::keySize), text.substr(0, Aes128Cbc::keySize),
                                 text.substr(Aes128Cbc::keySize, Aes128Cbc::keySize));
    return 0;
}
