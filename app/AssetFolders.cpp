/*
 * Works out which asset folders to search from the program's location and an optional given
 * folder.
 */
#include "app/AssetFolders.h"

namespace AssetFolders {

std::vector<std::filesystem::path> ofProgram(const std::filesystem::path& program) {
    std::error_code error;
    const std::filesystem::path installed = program.parent_path().parent_path() / "share/velnor/assets";
    if (std::filesystem::is_directory(installed, error))
        return {installed};
    return {VELNOR_SOURCE_ASSETS, VELNOR_BUILT_ASSETS};
}

std::vector<std::filesystem::path> roots(const std::optional<std::filesystem::path>& given,
                                         const std::filesystem::path& program) {
    std::vector<std::filesystem::path> own = ofProgram(program);
    if (!given)
        return own;
    std::error_code error;
    // Avoids listing one folder twice; paths that cannot be compared count as different. With own
    // folders S and B, a given D yields D, B.
    if (std::filesystem::equivalent(*given, own.back(), error))
        return {*given};
    return {*given, own.back()};
}

std::filesystem::path runningProgram() {
    std::error_code error;
    // A Linux link; if unreadable, the result is an empty path.
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program;
}

} // namespace AssetFolders
