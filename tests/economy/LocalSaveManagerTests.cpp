/*
 * Checks the save from the setters down to the stored string and back. A setter changes one JSON
 * document in memory, which is then written as a whole: turned into indented text, encrypted,
 * encoded as Base64 and put under one key of the store. A restart reads that string again, so the
 * tests compare the document, the stored text and the log before and after it. Further cases cover
 * saves that cannot be read, values of a wrong type or range, and a store that refuses writes.
 */
#include "economy/Aes128Cbc.h"
#include "economy/Base64.h"
#include "economy/TimeUtil.h"
#include "engine/core/Engine.h"
#include "tests/economy/EconomyFixture.h"

#include <fmt/format.h>
#include <functional>
#include <gmock/gmock.h>
#include <limits>

namespace {

using Document = LocalSaveManager::Document;
using testing::ElementsAre;

// Gives the keys in the order in which the document holds them, so that tests can check the order
// and not just the presence of a key.
std::vector<std::string> keysOf(const Document& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) {
        keys.push_back(key);
    }
    return keys;
}

using LocalSaveManagerTest = EconomyTest;

TEST_F(LocalSaveManagerTest, EveryValueSurvivesARestart) {
    // Ten thousand million does not fit 32 bits, so a counter cut down to that width on its way to
    // the disk or back would show here.
    LocalSaveManager::saveIntUserData("recharge", 10'000'000'000);
    LocalSaveManager::saveTakeFreeTicketTime(19'737 * TimeUtil::secondsPerDay);
    LocalSaveManager::saveFontSizeLevel(3);
    LocalSaveManager::saveThemeColor(2);
    LocalSaveManager::saveBookIntValue(2, "readPos", 812);
    LocalSaveManager::saveBookIntArrValue(2, "unlock", 4);
    LocalSaveManager::saveBookIntArrValue(2, "unlock", 5);
    LocalSaveManager::saveBookIntValue(7, "autoUnlock", 1);
    // A copy, because document() returns a reference to the live document, which the restart loads
    // anew.
    const Document before = document();

    restart();

    EXPECT_EQ(document(), before);
    // Comparing the text as well covers the order of the keys and the layout, which make up the
    // stored form.
    EXPECT_EQ(LocalSaveManager::serialise(document()), LocalSaveManager::serialise(before));
    EXPECT_EQ(LocalSaveManager::getIntUserData("recharge", 0), 10'000'000'000);
    EXPECT_EQ(LocalSaveManager::getLastTakeFreeTicketTime(), 19'737 * TimeUtil::secondsPerDay);
    EXPECT_EQ(LocalSaveManager::getFontSizeLevel(), 3);
    EXPECT_EQ(LocalSaveManager::getThemeColor(), 2);
    EXPECT_EQ(LocalSaveManager::getBookIntValue(2, "readPos", 0), 812);
    EXPECT_TRUE(LocalSaveManager::checkBookIntArrContainValue(2, "unlock", 5));
    EXPECT_EQ(LocalSaveManager::getBookIntValue(7, "autoUnlock", 0), 1);
    // The load logs two sizes: that of the stored string, then that of the decrypted text.
    EXPECT_TRUE(
        m_log.contains(LogLevel::Info, fmt::format("读取到本地加密记录=({} bytes)", stored().size())));
    EXPECT_TRUE(m_log.contains(LogLevel::Info, fmt::format("读取到本地解密记录=({} bytes)",
                                                           LocalSaveManager::serialise(before).size())));
    EXPECT_EQ(m_log.count(LogLevel::Error), 0);
}

TEST_F(LocalSaveManagerTest, StoredValueDecryptsWithTheOpenSslTool) {
    LocalSaveManager::saveIntUserData("recharge", 10);
    LocalSaveManager::saveBookIntArrValue(2, "read", 1);

    // Decrypting with a separate tool shows that the stored form is ordinary AES-128-CBC in
    // Base64; a round trip through the app's own code would not notice a deviation made in both
    // directions. The test needs the openssl command, as a failed run gives no value.
    const std::optional<std::string> plain = runOpenSsl(m_folder, "-d", stored());

    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, LocalSaveManager::serialise(document()));
    EXPECT_EQ(Document::parse(*plain),
              Document::parse(R"({"userData":{"recharge":10},"bookData":[{"bookId":2,"read":[1]}]})"));
    // The save is no log's business: its lines give its size, unless a test run asks for it (--log-saves).
    EXPECT_TRUE(m_log.contains(LogLevel::Info, fmt::format("保存到本地=({} bytes)", plain->size())));
    EXPECT_TRUE(
        m_log.contains(LogLevel::Info, fmt::format("保存到本地加密字串=({} bytes)", stored().size())));
    // Neither a field name nor the stored string itself may appear in any line written so far.
    for (const LogCapture::Line& line : m_log.lines()) {
        EXPECT_EQ(line.text.find("recharge"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(stored()), std::string::npos) << line.text;
    }
    // The switch is static, so it is on for a single write and turned off again before the checks.
    LocalSaveManager::logDocuments = true;
    LocalSaveManager::saveIntUserData("recharge", 11);
    LocalSaveManager::logDocuments = false;
    EXPECT_TRUE(m_log.contains(LogLevel::Info, "保存到本地=" + LocalSaveManager::serialise(document())));
    EXPECT_TRUE(m_log.contains(LogLevel::Info, "保存到本地加密字串=" + stored()));
}

// Saves of every earlier build must stay readable: a changed key, IV, padding
// or text layout changes this string.
TEST_F(LocalSaveManagerTest, StoredFormOfAKnownDocumentIsFixed) {
    LocalSaveManager::saveIntUserData("recharge", 10);

    // Key and IV are fixed, so the same text encrypts to the same string each time and can be
    // compared literally.
    EXPECT_EQ(stored(), "VHWm7IEktU0Lxe0P6+yeRQuV5GKwWkyAt9mk8pNTomVHFC9XOrRRbOzllEYiswge");
    restart();
    EXPECT_EQ(LocalSaveManager::getIntUserData("recharge", 0), 10);
}

TEST_F(LocalSaveManagerTest, WritesTwoSpaceIndentedTextInFirstWrittenOrder) {
    LocalSaveManager::saveIntSettingData("have_run", 1);
    LocalSaveManager::saveIntUserData("recharge", 10);
    // "setting" already exists, so this key joins it there and does not open a second section
    // after "userData". It also stays behind "have_run", where an alphabetical order would put it
    // first.
    LocalSaveManager::saveIntSettingData("fontSizeLevel", 3);

    EXPECT_EQ(LocalSaveManager::decodeStr(stored()),
              "{\n  \"setting\": {\n    \"have_run\": 1,\n    \"fontSizeLevel\": 3\n  },\n"
              "  \"userData\": {\n    \"recharge\": 10\n  }\n}");
}

TEST_F(LocalSaveManagerTest, FirstRunAnswersTrueOnceInTheLifeOfTheSave) {
    // Asking is what uses up the answer: the first call leaves its mark in the save, so the second
    // call and the one after a restart both say false.
    EXPECT_TRUE(LocalSaveManager::isFirstRun());
    EXPECT_FALSE(LocalSaveManager::isFirstRun());
    restart();
    EXPECT_FALSE(LocalSaveManager::isFirstRun());
}

TEST_F(LocalSaveManagerTest, FirstSaveOfABookCreatesItsEntryWithTheIdFirst) {
    LocalSaveManager::saveBookIntValue(2, "readPos", 812);
    LocalSaveManager::saveBookIntArrValue(5, "unlock", 4);
    // Book 2 has an entry by now, so the value is appended to it: two entries remain, and
    // "readChapter" comes after "readPos" as written.
    LocalSaveManager::saveBookIntValue(2, "readChapter", 4);

    const Document& books = document()["bookData"];
    ASSERT_EQ(books.size(), 2u);
    EXPECT_THAT(keysOf(books[0]), ElementsAre("bookId", "readPos", "readChapter"));
    EXPECT_THAT(keysOf(books[1]), ElementsAre("bookId", "unlock"));
    EXPECT_EQ(books[1]["unlock"], Document::array({4}));
    ASSERT_NE(LocalSaveManager::queryOneBook(5), nullptr);
    // The pointer leads into the live document and not to a copy.
    EXPECT_EQ(LocalSaveManager::queryOneBook(5), &books[1]);
}

TEST_F(LocalSaveManagerTest, ArrayKeepsEachValueOnceAndEveryAppendWrites) {
    // Of the five values two are repeats, so the list ends as 4, 5, 6. The repeats change nothing
    // but still cause a write, which makes five.
    for (const int32_t chapter : {4, 5, 4, 5, 6}) {
        LocalSaveManager::saveBookIntArrValue(2, "unlock", chapter);
    }

    EXPECT_EQ(document()["bookData"][0]["unlock"], Document::array({4, 5, 6}));
    int writes = 0;
    for (const LogCapture::Line& line : m_log.lines()) {
        writes += line.text.starts_with("保存到本地加密字串=") ? 1 : 0;
    }
    EXPECT_EQ(writes, 5);
}

TEST_F(LocalSaveManagerTest, AbsentValuesReadAsTheCallersDefault) {
    // Covers absence at several depths: a key missing from its section, a section missing
    // altogether, a key missing from a book and a book without an entry. Each getter gets a
    // default that could not come from this document.
    restartWithDocument(R"({"userData":{},"bookData":[{"bookId":2,"unlock":[4]}]})");

    EXPECT_EQ(LocalSaveManager::getIntUserData("recharge", -1), -1);
    EXPECT_EQ(LocalSaveManager::getIntSettingData("have_run", 7), 7);
    EXPECT_EQ(LocalSaveManager::getBookIntValue(2, "readPos", 9), 9);
    EXPECT_EQ(LocalSaveManager::getBookIntValue(3, "readPos", 9), 9);
    EXPECT_EQ(LocalSaveManager::queryOneBook(3), nullptr);
    EXPECT_FALSE(LocalSaveManager::checkBookIntArrContainValue(2, "read", 4));
    EXPECT_FALSE(LocalSaveManager::checkBookIntArrContainValue(3, "unlock", 4));
    EXPECT_EQ(LocalSaveManager::getLastTakeFreeTicketTime(), 0);
}

TEST_F(LocalSaveManagerTest, NothingStoredGivesAnEmptyDocumentAndNoWrite) {
    EXPECT_EQ(document(), Document::object());
    // An empty document is the two characters "{}". Loading must not store it, so the key stays
    // absent until something is saved.
    EXPECT_TRUE(m_log.contains(LogLevel::Info, "读取到本地解密记录=(2 bytes)"));
    EXPECT_FALSE(store().hasKey(LocalSaveManager::saveKey));
}

// Saves that cannot be read are kept under a key of their own before the first
// write replaces them.
TEST_F(LocalSaveManagerTest, UnreadableSaveIsKeptAsideBeforeTheFirstWrite) {
    // Four Base64 characters carry three bytes, less than one 16-byte cipher block.
    const std::string notBlocks = "AAAA";
    const std::string otherKey =
        Base64::encode(Aes128Cbc::encrypt("{}", "0123456789abcdef", CToolsAes::IV).value());
    const std::string notObject = CToolsAes::AesEncrypt("[1, 2]").value();
    const std::string notJson = CToolsAes::AesEncrypt("{\"userData\":").value();
    const std::string valid = CToolsAes::AesEncrypt(R"({"userData":{"recharge":100}})").value();
    // One character less leaves a Base64 text whose length is not a multiple of four, like a save
    // whose end was lost.
    const std::string cutShort = valid.substr(0, valid.size() - 1);
    // Valid JSON, but nested far beyond the 32 levels allowed. It has to be turned down by that
    // limit, since descending 100,000 levels by recursion could exhaust the stack.
    const int depth = 100'000;
    std::string deep;
    for (int i = 0; i < depth; ++i) {
        deep += R"({"a":)";
    }
    deep += "1" + std::string(depth, '}');
    const std::string tooDeep = CToolsAes::AesEncrypt(deep).value();
    struct Case {
        const char* name;
        std::string stored;
        std::string errorLine;
    };
    const std::string notDecryptable = "does not decrypt with this build's key";
    const std::string notAnObject = "is not a JSON object nested at most 32 levels deep";
    const Case cases[] = {
        {"not whole blocks", notBlocks, notDecryptable}, {"another key", otherKey, notDecryptable},
        {"not an object", notObject, notAnObject},       {"not JSON", notJson, notAnObject},
        {"not Base64", "not Base64!", notDecryptable},   {"one character cut off", cutShort, notDecryptable},
        {"nested 100,000 deep", tooDeep, notAnObject},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& unreadable = c.stored;
        // Removes both the save and the value set aside by the previous row, so the next write is
        // a first write again.
        ASSERT_TRUE(store().deleteAll().ok());
        restartWithStored(unreadable);
        // Loading goes on with an empty document and reports the problem once; the unreadable
        // string is still in the store at this point.
        EXPECT_EQ(document(), Document::object());
        EXPECT_EQ(m_log.count(LogLevel::Error), 1);
        EXPECT_TRUE(m_log.contains(LogLevel::Error, c.errorLine));
        EXPECT_TRUE(
            m_log.contains(LogLevel::Info, fmt::format("读取到本地加密记录=({} bytes)", unreadable.size())));

        LocalSaveManager::saveIntUserData("recharge", 4);
        std::string asideKey;
        // The end of the aside key is not known beforehand, so the key is taken from the log line
        // that quotes it. `at` is the opening quote: with quotes at 10 and 40 the key starts at 11
        // and is 40 - 10 - 1 = 29 characters long.
        for (const LogCapture::Line& line : m_log.lines()) {
            if (const size_t at = line.text.find("\"localSave.unreadable-"); at != std::string::npos) {
                asideKey = line.text.substr(at + 1, line.text.find('"', at + 1) - at - 1);
            }
        }
        // The old string is kept unchanged under its own key, while "localSave" now holds the new
        // document in readable form.
        EXPECT_EQ(store().getString(asideKey), unreadable);
        EXPECT_EQ(LocalSaveManager::decodeStr(stored()), LocalSaveManager::serialise(document()));

        // Only the first write sets the old value aside.
        m_log.clear();
        LocalSaveManager::saveIntUserData("recharge", 8);
        EXPECT_FALSE(m_log.contains(LogLevel::Warning, "unreadable"));
        m_log.clear();
    }
}

TEST_F(LocalSaveManagerTest, ValuesOfUnexpectedTypesAreLeftAlone) {
    // A string stands where a counter belongs, an array where a section belongs and a number where
    // a list belongs.
    restartWithDocument(
        R"({"userData":{"recharge":"ten"},"setting":[1],"bookData":[{"bookId":2,"unlock":3}]})");
    m_log.clear();

    EXPECT_EQ(LocalSaveManager::getIntUserData("recharge", 0), 0);
    EXPECT_EQ(LocalSaveManager::getIntSettingData("have_run", 0), 0);
    EXPECT_FALSE(LocalSaveManager::checkBookIntArrContainValue(2, "unlock", 3));
    // Neither write can be carried out without destroying what is there, so the array and the
    // number stay as loaded. The five calls report three errors together.
    LocalSaveManager::saveIntSettingData("have_run", 1);
    LocalSaveManager::saveBookIntArrValue(2, "unlock", 4);

    EXPECT_EQ(document()["setting"], Document::array({1}));
    EXPECT_EQ(document()["bookData"][0]["unlock"], 3);
    EXPECT_EQ(m_log.count(LogLevel::Error), 3);
}

TEST_F(LocalSaveManagerTest, NumbersOutOfRangeReadAsTheCallersDefault) {
    struct Case {
        const char* name;
        std::string document;
        // Returns 64 bits so that one table can hold getters of both widths and the list check,
        // whose false becomes 0.
        std::function<int64_t()> read;
        int64_t expected;
    };
    // 2^63 is one more than the largest signed 64-bit value. Written as a fraction it needs care,
    // because that largest value itself rounds up to 2^63 as a double, so a plain "not greater
    // than" comparison would let it through. Grant days have a narrower range: 253402300800 is the
    // first second of the year 10000.
    const Case cases[] = {
        {"1e300 for a 64-bit counter", R"({"userData":{"recharge":1e300}})",
         [] { return LocalSaveManager::getIntUserData("recharge", -1); }, -1},
        {"-1e300 for a 64-bit counter", R"({"userData":{"recharge":-1e300}})",
         [] { return LocalSaveManager::getIntUserData("recharge", -1); }, -1},
        {"2^63 for a 64-bit counter", R"({"userData":{"recharge":9223372036854775808}})",
         [] { return LocalSaveManager::getIntUserData("recharge", -1); }, -1},
        {"2^63 as a fraction", R"({"userData":{"recharge":9223372036854775808.0}})",
         [] { return LocalSaveManager::getIntUserData("recharge", -1); }, -1},
        {"2^64 - 1 for a 64-bit counter", R"({"userData":{"recharge":18446744073709551615}})",
         [] { return LocalSaveManager::getIntUserData("recharge", -1); }, -1},
        {"2^31 for a setting", R"({"setting":{"themeColor":2147483648}})",
         [] { return int64_t{LocalSaveManager::getThemeColor()}; }, 0},
        {"1e300 for a setting", R"({"setting":{"fontSizeLevel":1e300}})",
         [] { return int64_t{LocalSaveManager::getFontSizeLevel()}; }, 0},
        {"-2^31 - 1 for a book value", R"({"bookData":[{"bookId":2,"readPos":-2147483649}]})",
         [] { return int64_t{LocalSaveManager::getBookIntValue(2, "readPos", 7)}; }, 7},
        {"grant day at the 64-bit limit", R"({"userData":{"takeFreeTicketTime":9223372036854775807}})",
         [] { return LocalSaveManager::getLastTakeFreeTicketTime(); }, 0},
        {"grant day after the year 9999", R"({"userData":{"takeFreeTicketTime":253402300800}})",
         [] { return LocalSaveManager::getLastTakeFreeTicketTime(); }, 0},
        {"grant day at the lowest 64-bit value",
         R"({"userData":{"takeFreeTicketTime":-9223372036854775808}})",
         [] { return LocalSaveManager::getLastTakeFreeTicketTime(); }, 0},
        {"1e300 among the unlocked chapters", R"({"bookData":[{"bookId":2,"unlock":[1e300]}]})",
         [] { return int64_t{LocalSaveManager::checkBookIntArrContainValue(2, "unlock", 4)}; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartWithDocument(c.document);
        // Loading does not judge the numbers; the one error expected below comes from the read.
        m_log.clear();

        EXPECT_EQ(c.read(), c.expected);
        EXPECT_EQ(m_log.count(LogLevel::Error), 1);
        EXPECT_TRUE(m_log.contains(LogLevel::Error, "outside"));
    }
    // Values at the edges of their ranges are read as they are.
    restartWithDocument(
        R"({"userData":{"recharge":9223372036854775807,"takeFreeTicketTime":253402214400},"setting":{"themeColor":-2147483648},"bookData":[{"bookId":2,"unlock":[4.0]}]})");
    // The grant day here is 253402300800 - 86400, the last day of 9999. 4.0 is a fraction in form
    // but a whole number in value, so it matches chapter 4.
    m_log.clear();
    EXPECT_EQ(LocalSaveManager::getIntUserData("recharge", 0), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(LocalSaveManager::getLastTakeFreeTicketTime(), 253'402'214'400);
    EXPECT_EQ(LocalSaveManager::getThemeColor(), std::numeric_limits<int32_t>::min());
    EXPECT_TRUE(LocalSaveManager::checkBookIntArrContainValue(2, "unlock", 4));
    EXPECT_EQ(m_log.count(LogLevel::Error), 0);
}

} // namespace

namespace {

using LocalSaveWriteStatusTest = EconomyTest;

// Runs each kind of write twice, first with the store refusing and then with it writing again, and
// compares the returned status with what the file holds.
TEST_F(LocalSaveWriteStatusTest, EveryWriteTellsWhetherItReachedTheDisk) {
    const std::vector<std::pair<std::string, std::function<bool()>>> writes = {
        {"saveIntUserData", [] { return LocalSaveManager::saveIntUserData("recharge", 5); }},
        {"saveIntSettingData", [] { return LocalSaveManager::saveIntSettingData("have_run", 1); }},
        {"saveBookIntValue", [] { return LocalSaveManager::saveBookIntValue(2, "readPos", 30); }},
        {"saveBookIntArrValue", [] { return LocalSaveManager::saveBookIntArrValue(2, "unlock", 4); }},
        {"saveRechargeForOrder", [] { return LocalSaveManager::saveRechargeForOrder(70, "abc_1"); }},
        {"saveTakeFreeTicketTime", [] { return LocalSaveManager::saveTakeFreeTicketTime(86'400); }},
        {"saveThemeColor", [] { return LocalSaveManager::saveThemeColor(1); }},
        {"saveFontSizeLevel", [] { return LocalSaveManager::saveFontSizeLevel(2); }},
        {"AesSave", [] { return LocalSaveManager::AesSave("{}"); }},
        {"WriteBatch",
         [] {
             LocalSaveManager::WriteBatch batch;
             // Inside a batch a setter has not tried the disk yet, so it answers true even while
             // the store refuses. The real outcome is the result of commit.
             EXPECT_TRUE(LocalSaveManager::saveIntUserData("consumeTicket", 4)) << "held back";
             return batch.commit();
         }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        refuseWrites(true);
        // Read from the file, because the store in memory can be ahead of the disk after a failed
        // write.
        const std::string before = storedOnDisk();
        EXPECT_FALSE(write());
        EXPECT_EQ(storedOnDisk(), before);
        EXPECT_TRUE(LocalSaveManager::storeRefusing());
        refuseWrites(false);
        // The same values are saved again, so a setter may not skip the write because the document
        // already holds them; otherwise the failed save would never reach the disk.
        EXPECT_TRUE(write());
        EXPECT_FALSE(LocalSaveManager::storeRefusing());
    }
}

TEST_F(LocalSaveWriteStatusTest, WhatWaitsForTheDiskRunsOnceAfterTheWriteThatHeals) {
    // Supplies the main thread queue that the test drains by hand, which makes it visible when the
    // waiting work runs.
    Engine engine;
    refuseWrites(true);
    EXPECT_FALSE(LocalSaveManager::saveThemeColor(1));
    int retries = 0;
    // Registered while the store refuses. The next write fails as well, so draining the queue must
    // find nothing to run.
    LocalSaveManager::retryWhenStored([&] { ++retries; });
    EXPECT_FALSE(LocalSaveManager::saveThemeColor(2));
    Engine::instance().mainThread().drain();
    EXPECT_EQ(retries, 0);

    refuseWrites(false);
    // The first write to succeed queues the waiting work and does not call it, so it cannot start
    // another save in the middle of this one. The drain that follows runs it.
    EXPECT_TRUE(LocalSaveManager::saveThemeColor(2));
    EXPECT_EQ(retries, 0) << "not inside the write that healed";
    Engine::instance().mainThread().drain();
    // A second successful write with another drain leaves the count at 1: the work is dropped once
    // it has been handed to the queue.
    EXPECT_TRUE(LocalSaveManager::saveThemeColor(0));
    Engine::instance().mainThread().drain();
    EXPECT_EQ(retries, 1);
}

} // namespace
