#include "engine/core/LogCapture.h"
#include "engine/device/DurableFile.h"
#include "engine/device/Preferences.h"
#include "tests/engine/device/TempFolder.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

namespace fs = std::filesystem;

unsigned modeOf(const fs::path& file) {
    // lstat describes a link itself and not its target, and the mask drops the file type but keeps
    // the permission bits. If the call fails, the zeroed status gives mode 0, which cannot pass
    // for 0600.
    struct stat status {};
    ::lstat(file.c_str(), &status);
    return status.st_mode & 07777;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to make comparisons
    // stable.
    std::sort(names.begin(), names.end());
    return names;
}

// Something other than a store in place of the store's file: the store is not
// opened, the error line says what was found, and the thing is left as it was.
TEST(DataFolderFiles, OnlyRegularFilesAreReadAsStores) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> plant;
        std::string found;
    };
    // Treating these as ordinary files could hang: opening a FIFO for reading normally waits for a
    // writer, and /dev/zero has no end.
    const Case cases[] = {
        {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "it is a FIFO"},
        {"a link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); },
         "it is a character device"},
        {"a folder", [](const fs::path& file) { fs::create_directory(file); }, "it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder folder;
        const fs::path file = folder / "preferences.json";
        c.plant(file);
        LogCapture log;

        EXPECT_FALSE(Preferences::open(file).ok());
        EXPECT_FALSE(Preferences::inspect(file).ok());

        // One line from open and one from inspect.
        EXPECT_EQ(log.count(LogLevel::Error), 2);
        EXPECT_TRUE(log.contains(LogLevel::Error, c.found + ", not a regular file"));
        // Neither call may leave a temporary file or move the planted thing aside.
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"preferences.json"});
    }

    const TempFolder folder;
    // Twice the limit passed to read below, which must give an error rather than the first 1024
    // bytes.
    writeBytes(folder / "big", std::string(2048, 'x'));
    const auto read = DurableFile::read(folder / "big", 1024);
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().message.find("larger than 1024 bytes"), std::string::npos);
}

// Whatever is planted where the store writes its temporary file is replaced,
// never followed, and the store's file is the owner's alone under any umask.
TEST(DataFolderFiles, WritesNeverFollowPlantedLinks) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& temporary, const fs::path& victim)> plant;
    };
    const Case cases[] = {
        {"a link to another file", [](const fs::path& t, const fs::path& v) { fs::create_symlink(v, t); }},
        {"a dangling link",
         [](const fs::path& t, const fs::path&) { fs::create_symlink("/nonexistent/x", t); }},
        {"a stale temporary file", [](const fs::path& t, const fs::path&) { writeBytes(t, "stale"); }},
    };
    // With no bits masked, the mode 0600 checked below must come from the store's own write. The
    // local variable hides the function of the same name, hence the :: when it is put back.
    const mode_t umask = ::umask(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder folder;
        const fs::path victim = folder / "victim";
        writeBytes(victim, "keep me");
        // The store writes to its own name plus ".tmp" and then renames that file, so this is the
        // path a planted link has to occupy.
        c.plant(folder / "preferences.json.tmp", victim);
        DeviceResult<Preferences> store = Preferences::open(folder / "preferences.json");
        ASSERT_TRUE(store.ok());

        EXPECT_TRUE(store.value().setString("k", "v").ok());

        // Had the write gone through the link, the JSON would be in this file.
        EXPECT_EQ(readBytes(victim), "keep me");
        EXPECT_EQ(readBytes(folder / "preferences.json"), R"({"k":"v"})");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "preferences.json")));
        EXPECT_EQ(modeOf(folder / "preferences.json"), 0600u);
        // symlink_status does not follow links, so even a dangling link left behind would count as
        // existing and fail the check.
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "preferences.json.tmp")));
    }
    ::umask(umask);
}

// Reading only changes nothing: a damaged store stays where it is, unrenamed.
TEST(DataFolderFiles, InspectingADamagedStoreLeavesItInPlace) {
    const TempFolder folder;
    // Cut off after the colon, so it cannot be parsed.
    writeBytes(folder / "preferences.json", "{\"localSave\":");
    LogCapture log;

    const DeviceResult<Preferences> inspected = Preferences::inspect(folder / "preferences.json");

    ASSERT_FALSE(inspected.ok());
    EXPECT_NE(inspected.error().message.find("is damaged (it is not valid JSON)"), std::string::npos);
    // Preferences::open would rename such a file to a ".damaged-" name; inspect must not.
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"preferences.json"});
    EXPECT_EQ(readBytes(folder / "preferences.json"), "{\"localSave\":");
}

} // namespace

// The web host flushes the browser's storage from this hook, so it must come
// once the new file is in place, and never for a write that failed.
TEST(DataFolderFiles, TheDurableHookRunsAfterEachReplacedFile) {
    TempFolder folder;
    const fs::path file = folder.path() / "state.json";
    std::vector<std::string> seen;
    DurableFile::setOnDurable([&] {
        const auto text = DurableFile::read(file);
        seen.push_back(text.ok() && text.value() ? *text.value() : "(none)");
    });
    EXPECT_TRUE(DurableFile::replace(file, "first").ok());
    EXPECT_TRUE(DurableFile::replace(file, "second").ok());
    EXPECT_FALSE(DurableFile::replace(folder.path() / "missing" / "state.json", "lost").ok());
    DurableFile::setOnDurable({});
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
}
