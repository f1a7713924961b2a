#include "app/AssetFolders.h"
#include "tests/engine/device/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using Folders = std::vector<std::filesystem::path>;

// An installed program finds everything in PREFIX/share/velnor/assets, wherever the prefix
// was moved; one of a build folder finds the tree's assets, then those the build made.
TEST(AssetFolders, InstalledProgramUsesTheAssetsBesideItsBinFolder) {
    TempFolder prefix;
    const std::filesystem::path installed = prefix / "share/velnor/assets";
    std::filesystem::create_directories(installed);
    const std::filesystem::path program = prefix / "bin/velnor";

    EXPECT_EQ(AssetFolders::roots(std::nullopt, program), Folders{installed});
    EXPECT_EQ(AssetFolders::roots(prefix / "mine", program), (Folders{prefix / "mine", installed}));
    EXPECT_EQ(AssetFolders::roots(installed, program), Folders{installed});
}

TEST(AssetFolders, ProgramOfABuildFolderUsesTheTreesAndTheBuildsAssets) {
    TempFolder elsewhere;
    const std::filesystem::path program = elsewhere / "app/velnor";
    const Folders own = AssetFolders::ofProgram(program);
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0], VELNOR_SOURCE_ASSETS);
    EXPECT_TRUE(std::filesystem::is_directory(own[1] / "Atlas")) << own[1];
    EXPECT_EQ(AssetFolders::roots(elsewhere / "mine", program), (Folders{elsewhere / "mine", own[1]}));
}

} // namespace
