// Base64: any bytes encode and decode back to themselves, and what decodes
// stands for bytes whose encoding decodes the same (the unused low bits of a
// last group are not checked, so a text may differ from its re-encoding there).
#include "economy/Base64.h"
#include "fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = FuzzSupport::text(data, size);
    if (const std::optional<std::string> bytes = Base64::decode(text)) {
        if (Base64::decode(Base64::encode(*bytes)) != bytes)
            std::abort();
    }
    const std::string encoded = Base64::encode(text);
    const std::optional<std::string> back = Base64::decode(encoded);
    if (!back || *back != text)
        std::abort();
    return 0;
}
