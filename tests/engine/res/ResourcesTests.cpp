/*
 * Checks how resources are looked up in a list of root folders, refused, cached and decoded, and
 * how images survive saving and packing. The root list belongs to Resources itself and outlives a
 * single test, so the fixture points it at the test fixtures before each test and back at the
 * environment's list afterwards. Tests that need other roots write files into temporary folders
 * and call setRoots themselves. The last test stands outside the fixture: it compares the built
 * atlas with its source pictures and needs an environment that lists the folder holding that
 * atlas.
 */
#include "engine/core/LogCapture.h"
#include "engine/res/ImageFile.h"
#include "engine/res/Resources.h"
#include "engine/res/UiTemplate.h"
#include "tests/engine/device/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { Resources::setRoots({VELNOR_TEST_FIXTURES}); }
    // Runs even after a failed ASSERT, so no later test inherits roots that point into a temporary
    // folder.
    void TearDown() override { Resources::setRoots(Resources::rootsFromEnvironment()); }
};

TEST_F(ResourcesTest, MissingOrOutsidePathsGiveNothingAndOneErrorLine) {
    struct Case {
        const char* kind;
        // The loaders return different types; each lambda reduces its result to whether anything
        // was loaded, so one loop can serve them all.
        std::function<bool(const char*)> load;
    };
    // kind is the word expected in the error line. Textures and sprites both report "picture".
    const Case loaders[] = {
        {"text", [](const char* path) { return Resources::loadText(path).has_value(); }},
        {"picture", [](const char* path) { return bool(Resources::loadTexture(path)); }},
        {"picture", [](const char* path) { return bool(Resources::loadSprite(path)); }},
        {"atlas", [](const char* path) { return bool(Resources::loadAtlas(path)); }},
        {"template", [](const char* path) { return bool(Resources::loadTemplate(path)); }},
    };
    const char* missing[] = {"config/no-such-file", "Atlas/nothing"};
    // Refusal goes by the path as written: "../fixtures/notes" leads back into the fixtures folder
    // and must still be turned down, with a different message from a missing file.
    const char* outside[] = {"../fixtures/notes", "/etc/passwd", "Atlas/../../res/fixtures/notes", ""};
    for (const auto& loader : loaders) {
        for (const char* path : missing) {
            // A fresh capture for each path makes the count of one belong to a single call.
            // loadTexture and loadSprite ask for the same missing picture in turn, and each must
            // log its own line.
            LogCapture log;
            EXPECT_FALSE(loader.load(path)) << path;
            EXPECT_EQ(log.count(LogLevel::Error), 1) << path;
            EXPECT_TRUE(log.contains(LogLevel::Error,
                                     std::string("no ") + loader.kind + " resource \"" + path + "\""))
                << path;
        }
        for (const char* path : outside) {
            LogCapture log;
            EXPECT_FALSE(loader.load(path)) << path;
            EXPECT_EQ(log.count(LogLevel::Error), 1) << path;
            EXPECT_TRUE(log.contains(LogLevel::Error,
                                     std::string("refusing the ") + loader.kind + " path \"" + path + "\""))
                << path;
        }
    }
}

TEST_F(ResourcesTest, FindsPathsWithoutExtensionInTheFirstRootThatHoldsThem) {
    TempFolder first;
    TempFolder second;
    std::filesystem::create_directories(first / "config");
    std::filesystem::create_directories(second / "config");
    // Both roots hold config/books under different extensions, so the order of the roots has to
    // decide, not the extension.
    writeBytes(first / "config/books.tsv", "first");
    writeBytes(second / "config/books.txt", "second");
    writeBytes(second / "config/recharge.txt", "only in the second");
    Resources::setRoots({first.path(), second.path()});
    EXPECT_EQ(Resources::loadText("config/books"), "first");
    EXPECT_EQ(Resources::loadText("config/recharge"), "only in the second");
    // A path that already carries its extension is accepted as well.
    EXPECT_EQ(Resources::loadText("config/recharge.txt"), "only in the second");
}

// Sizes are those of the files loadText would read, found the same way, and
// nothing for what it would not read.
TEST_F(ResourcesTest, TextSizesAreThoseOfTheFilesLoadTextWouldRead) {
    TempFolder first;
    TempFolder second;
    std::filesystem::create_directories(first / "books/b");
    // b_4 is a folder, so the name exists but has no text to measure.
    std::filesystem::create_directories(second / "books/b/b_4");
    writeBytes(first / "books/b/b_1.txt", "12345");
    // Twelve bytes against five in the first root, so a size taken from the wrong root would show.
    writeBytes(second / "books/b/b_1.txt", "not this one");
    writeBytes(second / "books/b/b_2.md", "123");
    Resources::setRoots({first.path(), second.path()});
    const std::vector<std::string> names = {"b_1", "b_2", "b_3", "b_4", "../b/b_1", "b_1.txt"};
    const std::vector<std::optional<size_t>> sizes = Resources::textSizes("books/b", names);
    // One result for each name, in the order of names. "../b/b_1" would lead to an existing file,
    // but a name may not be a path, so it gets nothing.
    const std::vector<std::optional<size_t>> expected = {5, 3, std::nullopt, std::nullopt, std::nullopt, 5};
    EXPECT_EQ(sizes, expected) << "missing, a folder and a path are no text";
    for (size_t i = 0; i < names.size(); ++i) {
        if (sizes[i]) {
            EXPECT_EQ(Resources::loadText("books/b/" + names[i])->size(), *sizes[i]) << names[i];
        }
    }
    // A refused folder still gives one empty entry for each name, not an empty list.
    EXPECT_EQ(Resources::textSizes("../books/b", {"b_1"}),
              (std::vector<std::optional<size_t>>{std::nullopt}));
}

TEST_F(ResourcesTest, EnvironmentListsRootsSeparatedByColons) {
    const char* given = std::getenv("VELNOR_ASSETS");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv or
    // unsetenv has run.
    const std::optional<std::string> saved = given ? std::optional<std::string>(given) : std::nullopt;
    // The doubled colon encloses an empty piece, which must be dropped and not become a root.
    setenv("VELNOR_ASSETS", "/a/assets::/b/built", 1);
    EXPECT_EQ(Resources::rootsFromEnvironment(),
              (std::vector<std::filesystem::path>{"/a/assets", "/b/built"}));
    unsetenv("VELNOR_ASSETS");
    EXPECT_TRUE(Resources::rootsFromEnvironment().empty());
    // TearDown and later tests read this variable again. If it was unset at the start, it simply
    // stays unset.
    if (saved)
        setenv("VELNOR_ASSETS", saved->c_str(), 1);
}

TEST_F(ResourcesTest, PicturesAtlasesAndTemplatesAreLoadedOnce) {
    EXPECT_EQ(Resources::loadAtlas("Atlas/test"), Resources::loadAtlas("Atlas/test"));
    EXPECT_EQ(Resources::loadTexture("Atlas/test"), Resources::loadTexture("Atlas/test"));
    EXPECT_EQ(Resources::loadTemplate("panel"), Resources::loadTemplate("panel"));
    // Taken before clearCache, so the comparison is between handles from either side of it.
    const auto before = Resources::loadTemplate("panel");
    Resources::clearCache();
    EXPECT_NE(Resources::loadTemplate("panel"), before);
}

TEST_F(ResourcesTest, PictureBecomesRgbaPixelsFromTheTopRow) {
    const auto sprite = Resources::loadSprite("Atlas/test");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->name(), "test");
    EXPECT_EQ(sprite->rect(), (PixelRect{0, 0, 4, 2}));
    const auto& pixels = sprite->texture()->pixels();
    // 4 by 2 pixels of 4 bytes make 32 bytes. It is an ASSERT because the slices below reach up to
    // byte 20.
    ASSERT_EQ(pixels.size(), 4u * 2u * 4u);
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4),
              (std::vector<uint8_t>{255, 0, 0, 255}));
    // Bytes 12 to 15 are the last pixel of the top row. Its colour stays 255 beside an alpha of
    // 128, so colours are not multiplied by alpha.
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 12, pixels.begin() + 16),
              (std::vector<uint8_t>{255, 255, 255, 128}));
    // A row takes 16 bytes, so byte 16 starts the second row; loading from the bottom up would put
    // this pixel first.
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 16, pixels.begin() + 20),
              (std::vector<uint8_t>{10, 20, 30, 255}));
}

TEST_F(ResourcesTest, SpriteReferencesNameAnAtlasSpriteOrAPicture) {
    // The part before the colon is the atlas path and the part after it the sprite name. Without a
    // colon the whole reference is a picture path.
    const auto dot = Resources::findSprite("Atlas/test:dot");
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot, Resources::loadAtlas("Atlas/test")->getSprite("dot"));
    EXPECT_EQ(dot->rect(), (PixelRect{1, 0, 1, 1}));
    EXPECT_EQ(Resources::findSprite("Atlas/test"), Resources::loadSprite("Atlas/test")) << "a whole picture";
    LogCapture log;
    // The first lookup fails on the sprite, the second on the atlas itself.
    EXPECT_FALSE(Resources::findSprite("Atlas/test:nothing"));
    EXPECT_FALSE(Resources::findSprite("Atlas/none:dot"));
}

TEST_F(ResourcesTest, AtlasGivesSpritesByName) {
    LogCapture log;
    const auto atlas = Resources::loadAtlas("Atlas/test");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->spriteNames(), (std::vector<std::string>{"dot", "panel"}));

    const auto panel = atlas->getSprite("panel");
    ASSERT_TRUE(panel);
    // Sprites share the atlas texture and differ in their rectangle; no pixels are cut out.
    EXPECT_EQ(panel->texture(), atlas->texture());
    EXPECT_EQ(panel->border(), (SpriteBorder{1, 0, 2, 1}));
    EXPECT_TRUE(panel->hasBorder());
    const auto dot = atlas->getSprite("dot");
    EXPECT_EQ(dot->rect(), (PixelRect{1, 0, 1, 1}));
    // The rectangle divided by a texture size of 4 by 2: u runs from 1/4 to 2/4, v from 0/2 to
    // 1/2.
    EXPECT_FLOAT_EQ(dot->uMin(), 0.25f);
    EXPECT_FLOAT_EQ(dot->uMax(), 0.5f);
    EXPECT_FLOAT_EQ(dot->vMin(), 0.0f);
    EXPECT_FLOAT_EQ(dot->vMax(), 0.5f);
    EXPECT_FALSE(dot->hasBorder());
    EXPECT_EQ(log.count(LogLevel::Error), 0);

    EXPECT_FALSE(atlas->getSprite("missing"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "Sprite atlas \"Atlas/test\" has no sprite \"missing\""));
    // findSprite is the quiet lookup: the count stays at the one error that getSprite logged.
    EXPECT_FALSE(atlas->findSprite("missing"));
    EXPECT_EQ(log.count(LogLevel::Error), 1);
}

TEST_F(ResourcesTest, AtlasSkipsBadEntriesAndKeepsTheRest) {
    LogCapture log;
    const auto atlas = Resources::loadAtlas("Atlas/damaged");
    ASSERT_TRUE(atlas);
    // Every entry but the first lies partly outside the picture, has no name,
    // holds numbers out of range or borders that do not fit its rectangle.
    EXPECT_EQ(log.count(LogLevel::Error), 9);
    // A bad entry costs one error line and only itself; the atlas still loads with the good
    // sprite.
    EXPECT_TRUE(log.contains(LogLevel::Error, "atlas \"Atlas/damaged\": skipping a bad sprite entry"));
    EXPECT_EQ(atlas->spriteNames(), (std::vector<std::string>{"dot"}));
}

TEST_F(ResourcesTest, PngWrittenAndReadBackKeepsItsPixels) {
    TempFolder folder;
    // Three RGBA pixels in one row. The last has alpha 0 but a colour of 9, 8, 7, which must
    // survive the round trip too.
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 250, 251, 252, 253, 9, 8, 7, 0};
    ASSERT_TRUE(ImageFile::savePng(folder / "out.png", 3, 1, pixels).ok());
    auto loaded = ImageFile::load(folder / "out.png", "out");
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded.value()->width(), 3);
    EXPECT_EQ(loaded.value()->pixels(), pixels);
    // savePng does not create missing folders; like load, it reports failure through its result.
    EXPECT_FALSE(ImageFile::savePng(folder / "no/such/folder/out.png", 3, 1, pixels).ok());
    EXPECT_FALSE(ImageFile::load(folder / "missing.png", "missing").ok());
}

// The atlas that the build packs from art/Atlas/atlas1 holds every source
// picture, pixel for pixel, with the borders its borders.json gives.
TEST(BuiltAtlas, HoldsEverySourcePicture) {
    // Set here because this test has no fixture to do it, so it does not depend on which test ran
    // before.
    Resources::setRoots(Resources::rootsFromEnvironment());
    const auto atlas = Resources::loadAtlas("Atlas/atlas1");
    ASSERT_TRUE(atlas);
    // The fixtures folder is tests/engine/res/fixtures below the project root.
    const auto source =
        std::filesystem::path(VELNOR_TEST_FIXTURES).parent_path().parent_path().parent_path().parent_path() /
        "art/Atlas/atlas1";
    // The four parent_path steps above climb from fixtures past res, engine and tests to the
    // project root. If borders.json cannot be read, parse throws and the test fails here.
    std::ifstream bordersFile(source / "borders.json");
    const auto borders = nlohmann::json::parse(bordersFile);
    size_t pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(source)) {
        // SVG drawings are rasterised by the same image loader the packer uses.
        if (entry.path().extension() != ".png" && entry.path().extension() != ".svg")
            continue;
        // Counted so that the final check also catches sprites in the atlas that have no source
        // picture.
        ++pictures;
        const std::string name = entry.path().stem().string();
        const auto sprite = atlas->findSprite(name);
        ASSERT_TRUE(sprite) << name;
        auto picture = ImageFile::load(entry.path(), name);
        ASSERT_TRUE(picture.ok()) << name;
        const Texture& original = *picture.value();
        // Sizes must match before the pixel loop, which takes its bounds from the original and
        // uses them to index the packed texture.
        ASSERT_EQ(sprite->width(), original.width()) << name;
        ASSERT_EQ(sprite->height(), original.height()) << name;
        const Texture& packed = *sprite->texture();
        // The packed index is shifted by the sprite's corner and uses the atlas width. For a
        // sprite at 10,5 in an atlas 100 wide, pixel 2,1 starts at ((5 + 1) * 100 + 10 + 2) * 4 =
        // 2448; in an original 8 wide it starts at (8 + 2) * 4 = 40.
        for (int y = 0; y < original.height(); ++y)
            for (int x = 0; x < original.width(); ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(packed.pixels()[size_t(
                                  ((sprite->rect().y + y) * packed.width() + sprite->rect().x + x) * 4 + c)],
                              original.pixels()[size_t((y * original.width() + x) * 4 + c)])
                        << name << " at " << x << "," << y;
        // A picture that borders.json does not list must have no borders.
        const auto border = borders.value(name, std::vector<int>{0, 0, 0, 0});
        EXPECT_EQ(sprite->border(), (SpriteBorder{border[0], border[1], border[2], border[3]})) << name;
    }
    EXPECT_EQ(atlas->spriteCount(), pictures);
}

} // namespace
