/*
 * Checks the three money counters and the unlocking of chapters, together with what each leaves in
 * the save. The balance is bought plus free minus spent and never shows below zero; an unlock
 * spends its price from it and adds the chapter to the book's "unlock" list. Event recorders look
 * at memory, save and disk from inside the announcements, which fixes the order of the steps. A
 * restart drops the state in memory, so what is read after it comes from the store.
 */
#include "core/MyEvent.h"
#include "economy/ChapterAccess.h"
#include "economy/MoneyChange.h"
#include "tests/economy/EconomyFixture.h"
#include "tests/economy/EventRecorder.h"

#include <limits>
#include <memory>

namespace {

using LedgerTest = EconomyTest;

TEST_F(LedgerTest, BalanceFollowsTheThreeCounters) {
    struct Case {
        const char* name;
        int32_t bought;
        int32_t free;
        int32_t spent;
        int64_t balance;
    };
    // The expected balance is bought + free - spent, held at zero: 0 - 8 shows as 0, and 10 + 8 -
    // 16 leaves 2, since the spent counter keeps its full value.
    const Case cases[] = {
        {"fresh save", 0, 0, 0, 0},
        {"a pack of 100, then one unlock", 100, 0, 4, 96},
        {"spent more than received shows as zero", 0, 0, 8, 0},
        {"income first fills the deficit", 10, 8, 16, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A restart alone would load the counters of the previous row from the file again.
        ASSERT_TRUE(store().deleteAll().ok());
        restart();
        UserData::addRecharge(c.bought);
        UserData::addTakeFreeMoney(c.free);
        UserData::addConsume(c.spent);
        EXPECT_EQ(UserData::getTicket(), c.balance);

        // The counters are back at their launch values after this, and Init fills them from the
        // save, so an equal balance shows that all three were stored.
        restart();
        UserData::Init();
        EXPECT_EQ(UserData::getTicket(), c.balance);
        EXPECT_EQ(LocalSaveManager::getIntUserData("recharge", 0), c.bought);
        EXPECT_EQ(LocalSaveManager::getIntUserData("takeFreeTicket", 0), c.free);
        EXPECT_EQ(LocalSaveManager::getIntUserData("consumeTicket", 0), c.spent);
    }
}

TEST_F(LedgerTest, InitKeepsTheCountersThatTheSaveLacks) {
    restartWithDocument(R"({"userData":{"recharge":-1,"consumeTicket":12}})");
    // Set after the restart, which would reset it. The saved -1 counts as absent, so Init must
    // leave this 5 in place, while the saved 12 replaces the launch value of the spent counter.
    UserData::recharge = 5;

    UserData::Init();

    EXPECT_EQ(UserData::recharge, 5);
    EXPECT_EQ(UserData::takeFreeTicket, 0);
    EXPECT_EQ(UserData::consumeTicket, 12);
}

TEST_F(LedgerTest, ListenersSeeTheNewCounterBeforeItIsSaved) {
    UserData::addRecharge(10);
    std::vector<std::pair<int64_t, int64_t>> seen;
    // The probe runs inside the announcement and pairs the balance in memory with the counter in
    // the save. Adding 5 to a saved 10 therefore gives 15 and 10; the later change of nothing
    // gives 15 and 15.
    const EventRecorder money(MyEvent::CHANGE_MONEY, [&](const Args& args) {
        EXPECT_TRUE(args.empty());
        seen.emplace_back(UserData::getTicket(), LocalSaveManager::getIntUserData("recharge", 0));
    });

    UserData::addRecharge(5);
    // A change of nothing still announces and writes.
    m_log.clear();
    UserData::addRecharge(0);

    EXPECT_EQ(seen, (std::vector<std::pair<int64_t, int64_t>>{{15, 10}, {15, 15}}));
    // The log was cleared just before the change of nothing, so this line can come from that write
    // alone.
    EXPECT_TRUE(m_log.contains(LogLevel::Info, "保存到本地加密字串="));
}

TEST_F(LedgerTest, CountersNearTheLimitsSaturateOrAreRefused) {
    constexpr int64_t max = std::numeric_limits<int64_t>::max();
    struct Case {
        const char* name;
        std::string document;
        int64_t balance;
        int errors;
    };
    // Two counters at the limit would overflow when added, so the balance stops at the limit. With
    // 10 bought and the limit spent the difference is far below zero and shows as 0. A counter of
    // -5 is reported and counts as 0, whereas -1 is the mark for an absent value and is not
    // reported.
    const Case cases[] = {
        {"bought and free both at the limit",
         fmt::format(R"({{"userData":{{"recharge":{0},"takeFreeTicket":{0}}}}})", max), max, 0},
        {"spent at the limit", fmt::format(R"({{"userData":{{"recharge":10,"consumeTicket":{}}}}})", max), 0,
         0},
        {"a negative counter was never written", R"({"userData":{"recharge":-5,"takeFreeTicket":8}})", 8, 1},
        {"a counter of -1 reads as absent, as always", R"({"userData":{"recharge":-1,"takeFreeTicket":8}})",
         8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartWithDocument(c.document);
        // Drops the lines of the restart, so that the errors counted below are those of Init and
        // of reading the balance.
        m_log.clear();
        UserData::Init();
        EXPECT_EQ(UserData::getTicket(), c.balance);
        EXPECT_EQ(m_log.count(LogLevel::Error), c.errors);
    }

    // A grant that would carry a counter past the limit is refused and leaves the save as it was.
    restartWithDocument(fmt::format(R"({{"userData":{{"takeFreeTicket":{}}}}})", max - 4));
    UserData::Init();
    const std::string before = stored();
    const EventRecorder money(MyEvent::CHANGE_MONEY);
    m_log.clear();
    // max - 4 + 8 would pass the limit by 4. The refusal has to come before the announcement and
    // the write, hence no event and an unchanged stored string.
    UserData::addTakeFreeMoney(8);
    EXPECT_EQ(UserData::takeFreeTicket, max - 4);
    EXPECT_EQ(money.count(), 0u);
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(m_log.contains(LogLevel::Error, "UserData: adding 8 to \"takeFreeTicket\""));
}

// Adds a book in memory to the economy fixture. Its chapters are numbered from 1 without gaps, and
// the helpers rely on that when they turn an id into an index with id - 1. Call openBook before
// the other helpers, as they dereference m_book.
class ChapterAccessTest : public EconomyTest {
protected:
    // Builds new chapter objects and lets the free rule set their flags from the save as it is
    // now. Calling it again after a restart therefore shows what the save alone knows about paid
    // chapters.
    void openBook(int32_t bookId, int32_t chapterCount) {
        auto book = std::make_shared<Book>();
        book->id = bookId;
        book->maxChapter = chapterCount;
        for (int32_t id = 1; id <= chapterCount; ++id) {
            auto chapter = std::make_shared<Chapter>();
            chapter->id = id;
            book->chapters.push_back(chapter);
        }
        ChapterAccess::applyFreeRule(bookId, book->chapters);
        m_book = book;
    }
    Chapter& chapter(int32_t id) { return *m_book->chapters.at(id - 1); }
    // Hands over the shared pointer itself, because the unlock event carries it on to its
    // listeners.
    bool unlock(int32_t id) { return ChapterAccess::unlockChapter(*m_book, m_book->chapters.at(id - 1)); }
    bool haveLockBefore(int32_t id) { return ChapterAccess::haveLockBefore(*m_book, chapter(id)); }

    std::shared_ptr<Book> m_book;

    void TearDown() override {
        m_book.reset();
        EconomyTest::TearDown();
    }
};

TEST_F(ChapterAccessTest, ChaptersAfterTheThirdAreLockedUntilUnlocked) {
    openBook(2, 6);
    for (int32_t id = 1; id <= 6; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(chapter(id).needPay, id > 3);
        EXPECT_FALSE(chapter(id).havePay);
    }

    UserData::addRecharge(10);
    std::shared_ptr<Chapter> unlocked;
    const EventRecorder unlocks(MyEvent::UNLOCK_CHAPTER, [&](const Args& args) {
        // The cast names the exact type in the event's argument; an argument of another type, such
        // as a plain pointer, would throw here.
        unlocked = std::any_cast<std::shared_ptr<Chapter>>(args.at(0));
        EXPECT_TRUE(LocalSaveManager::checkBookIntArrContainValue(2, "unlock", 4));
    });
    EXPECT_TRUE(unlock(4));

    // Compares pointers: listeners get the book's own chapter object and not a copy. The price of
    // 4 then leaves 6 of the 10 bought.
    EXPECT_EQ(unlocked, m_book->chapters[3]);
    EXPECT_TRUE(chapter(4).havePay);
    EXPECT_EQ(UserData::getTicket(), 6);
    EXPECT_EQ(LocalSaveManager::document()["bookData"][0]["unlock"], LocalSaveManager::Document::array({4}));

    restart();
    openBook(2, 6);
    EXPECT_TRUE(chapter(4).havePay);
    EXPECT_FALSE(chapter(5).havePay);
}

// What the store's file holds now, decrypted: the state a kill at this moment leaves.
LocalSaveManager::Document documentOnDisk(const std::filesystem::path& file) {
    // Opens a second store on the same file, so nothing that is still just in the memory of the
    // current store shows up. Text that does not decrypt reads as an empty object.
    DeviceResult<Preferences> onDisk = Preferences::open(file);
    const std::optional<std::string> text =
        CToolsAes::AesDecrypt(onDisk.value().getString(LocalSaveManager::saveKey));
    return LocalSaveManager::Document::parse(text.value_or("{}"));
}

// The saved list in any order, with repeats, a free chapter and values that
// are no chapter number: only the paid chapters it names count as unlocked.
TEST_F(ChapterAccessTest, TheSavedUnlockListMarksItsChaptersPaid) {
    restartWithDocument(R"({"bookData":[{"bookId":2,"unlock":[9,4,"x",4,5000000000,2,7]}]})");
    m_log.clear();
    openBook(2, 9);
    for (int32_t id = 1; id <= 9; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(chapter(id).needPay, id > 3);
        // Chapter 2 is in the list but free, so it is not marked paid. The repeated 4 counts once,
        // and "x" and 5000000000, which is too large for 32 bits, name no chapter.
        EXPECT_EQ(chapter(id).havePay, id == 4 || id == 7 || id == 9);
    }
    // The list comes back sorted and without repeats, and still has the free chapter 2: leaving
    // out free chapters is the work of the free rule, not of the save.
    EXPECT_EQ(LocalSaveManager::getBookIntArr(2, "unlock"), (std::vector<int32_t>{2, 4, 7, 9}));
    EXPECT_TRUE(m_log.contains(LogLevel::Error, "holds 5000000000"));
}

TEST_F(ChapterAccessTest, UnlockSpendsAndUnlocksInOneWrite) {
    openBook(2, 6);
    UserData::addRecharge(10);
    const std::filesystem::path file = store().file();
    std::vector<std::string> seen;
    const EventRecorder money(MyEvent::CHANGE_MONEY, [&](const Args&) {
        seen.emplace_back("CHANGE_MONEY");
        // At the money announcement the disk has the purchase but no spending yet. At the unlock
        // announcement it has both the price and the chapter, so a kill at either moment cannot
        // leave a price paid for a locked chapter.
        EXPECT_FALSE(documentOnDisk(file)["userData"].contains("consumeTicket"));
    });
    const EventRecorder unlocks(MyEvent::UNLOCK_CHAPTER, [&](const Args&) {
        seen.emplace_back("UNLOCK_CHAPTER");
        const LocalSaveManager::Document onDisk = documentOnDisk(file);
        EXPECT_EQ(onDisk["userData"]["consumeTicket"], 4);
        EXPECT_EQ(onDisk["bookData"][0]["unlock"], LocalSaveManager::Document::array({4}));
    });
    // Without this the write of the purchase above would be counted too.
    m_log.clear();

    EXPECT_TRUE(unlock(4));

    EXPECT_EQ(seen, (std::vector<std::string>{"CHANGE_MONEY", "UNLOCK_CHAPTER"}));
    int writes = 0;
    for (const LogCapture::Line& line : m_log.lines()) {
        writes += line.text.starts_with("保存到本地加密字串=") ? 1 : 0;
    }
    // Saving the price and the chapter separately would give two such lines and a moment between
    // them with just one of the two stored.
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(documentOnDisk(file), LocalSaveManager::document());
}

TEST_F(ChapterAccessTest, AnUnlockWhosePriceCannotBeSpentLeavesTheChapterLocked) {
    // The spent counter stands 2 below the limit, so adding the price of 4 would pass it by 2. The
    // unlock must then fail as a whole: no flag, no event, no write.
    restartWithDocument(fmt::format(R"({{"userData":{{"recharge":10,"consumeTicket":{}}}}})",
                                    std::numeric_limits<int64_t>::max() - 2));
    UserData::Init();
    openBook(2, 6);
    const std::string before = stored();
    const EventRecorder unlocks(MyEvent::UNLOCK_CHAPTER);
    m_log.clear();

    EXPECT_FALSE(unlock(4));

    EXPECT_FALSE(chapter(4).havePay);
    EXPECT_EQ(unlocks.count(), 0u);
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(m_log.contains(LogLevel::Error, "chapter 4 stays locked"));
}

TEST_F(ChapterAccessTest, EarlierLockedChapterBlocksLaterOnes) {
    openBook(2, 9);
    // The chapter asked about does not count itself: 4 is locked, but 1 to 3 are free. For 5 the
    // locked 4 stands in the way.
    EXPECT_FALSE(haveLockBefore(4));
    EXPECT_TRUE(haveLockBefore(5));
    EXPECT_TRUE(haveLockBefore(9));

    // The flag on the object is enough here, with no money spent and nothing saved. Chapter 5 is
    // now the first locked one, so it blocks 6.
    chapter(4).havePay = true;
    EXPECT_FALSE(haveLockBefore(5));
    EXPECT_TRUE(haveLockBefore(6));

    // A book of three chapters has nothing to unlock.
    openBook(3, 3);
    EXPECT_FALSE(haveLockBefore(3));
}

TEST_F(ChapterAccessTest, AnUnlockThatCannotBeSavedLeavesTheChapterLockedAndTheBalanceAsStored) {
    openBook(2, 6);
    UserData::addRecharge(10);
    int told = 0;
    MoneyChange::onRefused = [&] { ++told; };
    std::vector<int64_t> balances;
    const EventRecorder money(MyEvent::CHANGE_MONEY,
                              [&](const Args&) { balances.push_back(UserData::getTicket()); });
    const EventRecorder unlocks(MyEvent::UNLOCK_CHAPTER);
    // Comes after the purchase, so the 10 is already on disk and is the balance to return to.
    refuseWrites(true);

    // Three refused spends in a row, two through an unlock and one directly, give a single call of
    // onRefused.
    EXPECT_FALSE(unlock(4));
    EXPECT_FALSE(unlock(4));
    EXPECT_FALSE(UserData::addConsume(4));

    EXPECT_FALSE(chapter(4).havePay);
    EXPECT_FALSE(LocalSaveManager::checkBookIntArrContainValue(2, "unlock", 4));
    EXPECT_EQ(UserData::getTicket(), 10);
    EXPECT_EQ(unlocks.count(), 0u);
    EXPECT_EQ(balances.back(), 10) << "the last announcement shows the stored balance";
    EXPECT_EQ(told, 1) << "told once per session";

    // A later write of something else must not carry the unlock to the disk.
    refuseWrites(false);
    // A write stores the whole document, so an unlock or a price left in memory by the failed
    // attempts would reach the disk with the theme colour.
    EXPECT_TRUE(LocalSaveManager::saveThemeColor(1));
    restart();
    UserData::Init();
    openBook(2, 6);
    EXPECT_FALSE(chapter(4).havePay);
    EXPECT_EQ(UserData::getTicket(), 10);
}

} // namespace
