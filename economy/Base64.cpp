#include "economy/Base64.h"

#include <algorithm>
#include <openssl/evp.h>

namespace {

bool isAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// The number of "=" at the end of a well-formed text, or -1 when the text is not
// well-formed.
int paddingOf(std::string_view text) {
    if (text.size() % 4 != 0) {
        return -1;
    }
    const size_t body = text.find_last_not_of('=') + 1;
    const size_t padding = text.size() - body;
    if (padding > 2 || !std::all_of(text.begin(), text.begin() + body, isAlphabet)) {
        return -1;
    }
    return static_cast<int>(padding);
}

} // namespace

namespace Base64 {

std::string encode(std::string_view bytes) {
    std::string text;
    encode(bytes, text);
    return text;
}

void encode(std::string_view bytes, std::string& text) {
    const size_t length = 4 * ((bytes.size() + 2) / 3);
    // EVP_EncodeBlock writes a terminating NUL after the text.
    text.resize(length + 1);
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                    reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(length);
}

std::optional<std::string> decode(std::string_view text) {
    const int padding = paddingOf(text);
    if (padding < 0) {
        return std::nullopt;
    }
    std::string bytes(text.size() / 4 * 3, '\0');
    const int written =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (written < 0) {
        return std::nullopt;
    }
    // EVP_DecodeBlock counts the padding as zero bytes of output.
    bytes.resize(static_cast<size_t>(written - padding));
    return bytes;
}

} // namespace Base64
