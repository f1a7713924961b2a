#pragma once

#include <filesystem>
#include <optional>
#include <vector>

// The folders velnor loads its resources from, searched in order.
namespace AssetFolders {

// The program's own: for PREFIX/bin/velnor the installed PREFIX/share/velnor/assets, which holds
// the assets made at build time too; for a program of a build folder, the source tree's assets and
// then those the build made.
std::vector<std::filesystem::path> ofProgram(const std::filesystem::path& program);

// --assets DIR when given, before the last of the program's own (where the made ones are).
std::vector<std::filesystem::path> roots(const std::optional<std::filesystem::path>& given,
                                         const std::filesystem::path& program);

// The running program's path.
std::filesystem::path runningProgram();

} // namespace AssetFolders
