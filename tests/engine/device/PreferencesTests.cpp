/*
 * Checks that a key-value store kept in a JSON file keeps its contents across reopening, failed
 * writes and damage. A test typically writes through one store, opens another on the same path and
 * compares what that one reads, so the assertions are about the disk and not about memory. Damage
 * is made by writing raw bytes over the file between two opens; the next open must move those
 * bytes aside and start from the previous generation, or empty when there is none. The clock is
 * process-wide state: tests that check the name of the file kept aside fix it before opening, and
 * the fixture puts it back afterwards. Captured log lines show that each problem is reported the
 * expected number of times.
 */
#include "engine/core/LogCapture.h"
#include "engine/device/Clock.h"
#include "engine/device/Preferences.h"
#include "tests/engine/device/TempFolder.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace {

class PreferencesTest : public testing::Test {
protected:
    void TearDown() override { Clock::useSystemNow(); }

    std::filesystem::path storeFile() const { return m_folder / "prefs.json"; }

    // Reads the file anew on each call, so calling it while another store is alive shows what has
    // already reached the disk. It uses EXPECT because gtest's ASSERT macros need a function
    // returning void.
    Preferences openStore() const {
        DeviceResult<Preferences> store = Preferences::open(storeFile());
        EXPECT_TRUE(store.ok());
        return std::move(store.value());
    }

    TempFolder m_folder;
};

TEST_F(PreferencesTest, MissingFileIsAnEmptyStoreWithoutComplaint) {
    LogCapture log;
    Preferences store = openStore();
    EXPECT_FALSE(store.hasKey("anything"));
    EXPECT_EQ(store.getString("anything", "fallback"), "fallback");
    EXPECT_TRUE(log.lines().empty());
    // Opening alone creates no file; only a change does.
    EXPECT_FALSE(std::filesystem::exists(storeFile()));
}

TEST_F(PreferencesTest, ValuesSurviveReopenIncludingUtf8AndJsonSyntax) {
    // The string with a NUL inside is given its length, 25, because the constructor taking only a
    // pointer would stop at the NUL after 4 characters.
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"status", "等待获取UUID"},
        {"书名", "第一章 🌙"},
        {"syntax", "quote \" backslash \\ newline \n tab \t {\"a\":1}"},
        {"control \x01", std::string("nul \0 unit \x1f delete \x7f end", 25)},
        {"empty", ""},
        {"", "empty key"},
    };
    {
        // The store is destroyed at the end of this block, so the values checked below can only
        // come from the file.
        Preferences store = openStore();
        for (const auto& [key, value] : entries) {
            ASSERT_TRUE(store.setString(key, value).ok());
        }
    }
    Preferences reopened = openStore();
    for (const auto& [key, value] : entries) {
        EXPECT_TRUE(reopened.hasKey(key)) << key;
        // The fallback differs from every stored value, so a lost key cannot pass for the entry
        // whose value is empty.
        EXPECT_EQ(reopened.getString(key, "missing"), value) << key;
    }
    // Only the store and its previous generation are left in the folder: the temporary files were renamed.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"prefs.json", "prefs.json.previous"}));
}

TEST_F(PreferencesTest, DeletionsSurviveReopen) {
    {
        Preferences store = openStore();
        ASSERT_TRUE(store.setString("kept", "1").ok());
        ASSERT_TRUE(store.setString("dropped", "2").ok());
        ASSERT_TRUE(store.deleteKey("dropped").ok());
        // Deleting a key that does not exist counts as success.
        ASSERT_TRUE(store.deleteKey("never there").ok());
        EXPECT_FALSE(store.hasKey("dropped"));
    }
    Preferences reopened = openStore();
    EXPECT_TRUE(reopened.hasKey("kept"));
    EXPECT_FALSE(reopened.hasKey("dropped"));

    ASSERT_TRUE(reopened.deleteAll().ok());
    EXPECT_FALSE(reopened.hasKey("kept"));
    // Opened while the cleared store is still alive: the deletion is on disk without waiting for a
    // close.
    EXPECT_FALSE(openStore().hasKey("kept"));
}

TEST_F(PreferencesTest, OverwriteReplacesTheValue) {
    Preferences store = openStore();
    // The second value is shorter, so a write that left the tail of the old bytes behind would
    // show on reopening.
    ASSERT_TRUE(store.setString("chapter", "a long value that is replaced by a shorter one").ok());
    ASSERT_TRUE(store.setString("chapter", "12").ok());
    EXPECT_EQ(store.getString("chapter"), "12");
    EXPECT_EQ(openStore().getString("chapter"), "12");
}

TEST_F(PreferencesTest, FailedWriteKeepsTheChangeAndRepeatingItRetries) {
    const std::filesystem::path missingFolder = m_folder / "not yet";
    // Opening succeeds because a missing file is an empty store, even when its folder is missing
    // too; the write is the first thing to fail.
    DeviceResult<Preferences> opened = Preferences::open(missingFolder / "prefs.json");
    ASSERT_TRUE(opened.ok());
    Preferences& store = opened.value();
    {
        LogCapture log;
        EXPECT_FALSE(store.setString("token", "abc").ok());
        EXPECT_EQ(log.count(LogLevel::Error), 1);
        EXPECT_TRUE(log.contains(LogLevel::Error, "kept in memory"));
    }
    EXPECT_EQ(store.getString("token"), "abc");

    std::filesystem::create_directory(missingFolder);
    // The value equals the one in memory, yet it must be written: skipping it as unchanged would
    // leave the failed write off the disk for good.
    EXPECT_TRUE(store.setString("token", "abc").ok());
    DeviceResult<Preferences> reopened = Preferences::open(missingFolder / "prefs.json");
    ASSERT_TRUE(reopened.ok());
    EXPECT_EQ(reopened.value().getString("token"), "abc");
}

TEST_F(PreferencesTest, RefusesTextThatIsNotUtf8) {
    Preferences store = openStore();
    LogCapture log;
    // The byte ff occurs nowhere in UTF-8, and c3 on the next line opens a two-byte sequence that
    // ends there. Values and keys are both checked.
    EXPECT_FALSE(store.setString("key", "bad \xff byte").ok());
    EXPECT_FALSE(store.setString("bad \xc3", "value").ok());
    EXPECT_EQ(log.count(LogLevel::Error), 2);
    EXPECT_FALSE(store.hasKey("key"));
    EXPECT_FALSE(std::filesystem::exists(storeFile()));
}

TEST_F(PreferencesTest, UnreadableFileIsAnError) {
    // A folder at the store's path exists but cannot be read as a file. That fails the open,
    // whereas damaged contents give a usable store.
    std::filesystem::create_directory(storeFile());
    LogCapture log;
    DeviceResult<Preferences> store = Preferences::open(storeFile());
    EXPECT_FALSE(store.ok());
    EXPECT_EQ(log.count(LogLevel::Error), 1);
}

// The name becomes part of the gtest test name, so it must be unique and hold only letters, digits
// and underscores.
struct DamagedCase {
    const char* name;
    std::string bytes;
};

class DamagedPreferencesTest : public PreferencesTest, public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedPreferencesTest, StartsEmptyAndKeepsTheDamagedFileAside) {
    const std::string bytes = GetParam().bytes;
    writeBytes(storeFile(), bytes);
    // The clock counts milliseconds and the file name whole seconds: 1700000000123 gives
    // 1700000000.
    Clock::setFixedNow(1'700'000'000'123);

    LogCapture log;
    Preferences store = openStore();
    // Some cases hold a readable "a" beside the damage; the file is refused as a whole, not
    // salvaged entry by entry.
    EXPECT_FALSE(store.hasKey("a"));
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(log.contains(LogLevel::Error, "damaged"));

    const std::filesystem::path aside = m_folder / "prefs.json.damaged-1700000000";
    EXPECT_EQ(readBytes(aside), bytes);
    EXPECT_FALSE(std::filesystem::exists(storeFile()));
    const std::optional<Preferences::Recovery> recovery = store.takeRecovery();
    ASSERT_TRUE(recovery);
    EXPECT_FALSE(recovery->fromPrevious);
    EXPECT_EQ(recovery->keptAs, aside);
    EXPECT_FALSE(store.takeRecovery()) << "told once";

    ASSERT_TRUE(store.setString("a", "fresh").ok());
    EXPECT_EQ(openStore().getString("a"), "fresh");
    EXPECT_EQ(readBytes(aside), bytes);
}

// An empty file counts as damage, unlike a missing one. Valid JSON is refused too unless it is an
// object whose values are all strings. In the last case c3 is followed by 28, which is no
// continuation byte.
INSTANTIATE_TEST_SUITE_P(Damage, DamagedPreferencesTest,
                         testing::Values(DamagedCase{"Garbage", std::string("\x00\x9f\xff garbage\x01", 13)},
                                         DamagedCase{"Empty", ""}, DamagedCase{"Array", R"(["a", "b"])"},
                                         DamagedCase{"Number", "42"},
                                         DamagedCase{"NumberValue", R"({"a": "x", "b": 3})"},
                                         DamagedCase{"NestedValue", R"({"a": {"b": "c"}})"},
                                         DamagedCase{"HalfWritten", R"({"a": "complete", "b": "half)"},
                                         DamagedCase{"InvalidUtf8", "{\"a\": \"\xc3\x28\"}"}),
                         [](const testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

// The store held a balance of 77 (two writes, so a previous generation exists)
// and then the current file was damaged.
TEST_F(PreferencesTest, DamagedFileStartsFromThePreviousGeneration) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> damage;
    };
    const Case cases[] = {
        {"one trailing byte", [](const std::string& good) { return good + "x"; }},
        {"empty", [](const std::string&) { return std::string(); }},
        {"truncated", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
        {"a value of the wrong type", [](const std::string&) { return std::string(R"({"balance": 77})"); }},
    };
    Clock::setFixedNow(1'700'000'000'123);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture and one fixed second, so files left by the last case would
        // change the name of the file kept aside and supply a stale previous generation.
        std::filesystem::remove_all(m_folder.path());
        std::filesystem::create_directories(m_folder.path());
        {
            Preferences store = openStore();
            // The first write leaves a file with only the balance; the second makes that the
            // previous generation and puts both keys in the current file. Falling back therefore
            // finds "balance" but not "book".
            ASSERT_TRUE(store.setString("balance", "77").ok());
            ASSERT_TRUE(store.setString("book", "3").ok());
        }
        const std::string good = readBytes(storeFile());
        writeBytes(storeFile(), c.damage(good));
        LogCapture log;

        Preferences store = openStore();

        EXPECT_EQ(store.getString("balance"), "77");
        EXPECT_FALSE(store.hasKey("book")) << "the last change is lost with the file it was in";
        EXPECT_EQ(log.count(LogLevel::Error), 1);
        EXPECT_TRUE(log.contains(LogLevel::Error, "started from the previous generation"));
        const std::filesystem::path aside = m_folder / "prefs.json.damaged-1700000000";
        EXPECT_EQ(readBytes(aside), c.damage(good));
        const std::optional<Preferences::Recovery> recovery = store.takeRecovery();
        ASSERT_TRUE(recovery);
        EXPECT_TRUE(recovery->fromPrevious);
        EXPECT_EQ(recovery->keptAs, aside);
        // Written back at once: the next start finds the recovered store without a change.
        EXPECT_EQ(openStore().getString("balance"), "77");
        EXPECT_EQ(log.count(LogLevel::Error), 1);
        // A change after the recovery keeps the recovered store as the previous generation.
        ASSERT_TRUE(store.setString("balance", "78").ok());
        // Emptying the current file, which held 78, forces another fallback. Finding 77 shows that
        // the damaged file did not take the previous generation's place.
        writeBytes(storeFile(), "");
        EXPECT_EQ(openStore().getString("balance"), "77");
    }
}

TEST_F(PreferencesTest, BothGenerationsDamagedStartEmpty) {
    // One file is cut-off JSON, the other valid JSON of the wrong kind. Together they give one
    // error, and a recovery is still reported although nothing was recovered.
    writeBytes(storeFile(), "{");
    writeBytes(Preferences::previousGeneration(storeFile()), "[]");
    LogCapture log;

    Preferences store = openStore();

    EXPECT_FALSE(store.hasKey("balance"));
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(log.contains(LogLevel::Error, "the previous generation cannot be read either"));
    const std::optional<Preferences::Recovery> recovery = store.takeRecovery();
    ASSERT_TRUE(recovery);
    EXPECT_FALSE(recovery->fromPrevious);
}

TEST_F(PreferencesTest, SecondDamageInTheSameSecondDoesNotReplaceTheFirst) {
    Clock::setFixedNow(1'700'000'000'000);
    LogCapture log;
    writeBytes(storeFile(), "first");
    // The store is dropped at once; opening it is enough to move the damaged file aside and free
    // the path for the second one.
    openStore();
    writeBytes(storeFile(), "second");
    openStore();

    EXPECT_EQ(readBytes(m_folder / "prefs.json.damaged-1700000000"), "first");
    EXPECT_EQ(readBytes(m_folder / "prefs.json.damaged-1700000000-2"), "second");
    EXPECT_EQ(log.count(LogLevel::Error), 2);
    EXPECT_TRUE(log.contains(LogLevel::Error, "prefs.json.damaged-1700000000-2"));
}

} // namespace
