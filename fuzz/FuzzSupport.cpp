/*
 * Replaces a file's content with the given bytes, in binary mode so none are translated.
 */
#include "fuzz/FuzzSupport.h"

#include <fstream>

namespace FuzzSupport {

void writePlain(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace FuzzSupport
