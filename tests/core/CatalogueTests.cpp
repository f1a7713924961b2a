/*
 * Runs the catalogue reader and the purchase list loader on inline texts, on files in a test
 * folder and on the shipped assets. The table test passes text straight to readBooks and compares
 * each parsed book, flattened to one line, along with the error logged. The fixture tests go
 * through the resource roots instead: useCatalogue points these at a written folder, and
 * bindNative has to run before LoadPurchaseConfig where a test inspects the calls the host
 * received. Results are read from the static lists of BookManager and PayManager, which each load
 * is expected to replace.
 */
#include "core/BookManager.h"
#include "economy/LocalSaveManager.h"
#include "engine/core/Engine.h"
#include "engine/core/LogCapture.h"
#include "platform/Native.h"
#include "platform/PayManager.h"
#include "tests/platform/AppTestState.h"
#include "tests/platform/FakeHost.h"

#include <gtest/gtest.h>

namespace {

// What start-up hands the catalogue: the switch as the save document holds it.
int32_t savedAutoUnlock(int32_t bookId) {
    // A book with nothing saved falls back to 0, so it reads as switched off.
    return LocalSaveManager::getBookIntValue(bookId, "autoUnlock", 0);
}

// A book as one line: id|name|coverName|desc|maxChapter|chapterFolderName|categories joined by ",".
std::string describe(const Book& book) {
    // The switch autoUnlock is not part of the line, so the tests of it read the field itself.
    std::string categories;
    // The comma depends on the index and not on the text so far, so empty pieces stay visible: the
    // field "#A" splits into "" and "A" and prints as ",A".
    for (size_t i = 0; i < book.categoryArr.size(); ++i)
        categories += (i ? "," : "") + book.categoryArr[i];
    return std::to_string(book.id) + "|" + book.name + "|" + book.coverName + "|" + book.desc + "|" +
           std::to_string(book.maxChapter) + "|" + book.chapterFolderName + "|" + categories;
}

// Order and duplicates are kept, so comparing the result also checks that books come out in the
// order of their rows.
std::vector<std::string> describeAll(const std::vector<std::shared_ptr<Book>>& books) {
    std::vector<std::string> lines;
    for (const auto& book : books)
        lines.push_back(describe(*book));
    return lines;
}

// One catalogue text with the books it must give, in the form describe prints.
struct CatalogueCase {
    const char* name;
    std::string text;
    std::vector<std::string> books;
    // A fragment of the one error line expected, or empty for none.
    std::string error;
};

TEST(CatalogueTest, BookCatalogueEdgeCases) {
    const std::string row = "1\tTitle\tc\td\t3\tf\tA";
    // Two rows show what is least obvious. In "markers by first occurrence" the second [books] is
    // already inside the section, so it is read as a row whose id is not a number, giving id 0 and
    // an error, while the row after the first [end] is dropped. In "doubled tabs" a run of tabs
    // counts as one separator, so no empty field appears between the id and the title.
    const CatalogueCase cases[] = {
        {"a section of blank lines", "[books]\n\n \t \r\n\u3000\n[end]", {}, ""},
        {"CR LF line ends",
         "[books]\r\n" + row + "\r\n2\tT2\tc\td\t1\tf\tB\r\n[end]",
         {"1|Title|cover/c|d|3|f|A", "2|T2|cover/c|d|1|f|B"},
         ""},
        {"hexadecimal and signed numbers",
         "[books]\n0x10\tT\tc\td\t0X1f\tf\tA\n-3\tT\tc\td\t+2\tf\tA\n[end]",
         {"16|T|cover/c|d|31|f|A", "-3|T|cover/c|d|2|f|A"},
         ""},
        {"a fraction is cut", "[books]\n1\tT\tc\td\t7.99\tf\tA\n[end]", {"1|T|cover/c|d|7|f|A"}, ""},
        {"letters give 0 and an error, the row stays",
         "[books]\nabc\tT\tc\td\t2\tf\tA\n[end]",
         {"0|T|cover/c|d|2|f|A"},
         "转换abc为int失败"},
        {"0 is no description, 00 is one",
         "[books]\n1\tT\tc\t0\t1\tf\tA\n2\tT\tc\t00\t1\tf\tA\n[end]",
         {"1|T|cover/c||1|f|A", "2|T|cover/c|00|1|f|A"},
         ""},
        {"categories keep empty pieces",
         "[books]\n1\tT\tc\td\t1\tf\t#A\n2\tT\tc\td\t1\tf\tA##B\n[end]",
         {"1|T|cover/c|d|1|f|,A", "2|T|cover/c|d|1|f|A,,B"},
         ""},
        {"markers by first occurrence",
         "notes\n[books]\n" + row + "\n[books]\tT\tc\td\t1\tf\tA\n[end]\n" + row + "\n[end]",
         {"1|Title|cover/c|d|3|f|A", "0|T|cover/c|d|1|f|A"},
         "转换[books]为int失败"},
        {"trailing tabs and white space",
         "[books]\n" + row + "\t\t \u00A0\n[end]",
         {"1|Title|cover/c|d|3|f|A"},
         ""},
        {"doubled tabs move fields left",
         "[books]\n1\t\tTitle\tc\td\t3\tf\tA\n[end]",
         {"1|Title|cover/c|d|3|f|A"},
         ""},
        {"spaces inside fields stay",
         "[books]\n1\t The Title \tc\td\t3\tf\tA B\n[end]",
         {"1| The Title |cover/c|d|3|f|A B"},
         ""},
        {"fields after the seventh are ignored",
         "[books]\n" + row + "\textra\n[end]",
         {"1|Title|cover/c|d|3|f|A"},
         ""},
        {"a short row is skipped",
         "[books]\n1\tTitle\tc\n" + row + "\n[end]",
         {"1|Title|cover/c|d|3|f|A"},
         "test/books: row 1 skipped, it has 3 of the 7 fields"},
        {"no start marker", row + "\n[end]", {}, "test/books: there is no [books] section ending with [end]"},
        {"no end marker after the start", "[end]\n[books]\n" + row, {}, "there is no [books] section"},
    };
    for (const CatalogueCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened anew for each case, so an error logged by one case is not counted in the next.
        LogCapture log;
        EXPECT_EQ(describeAll(BookManager::readBooks(c.text, "test/books")), c.books);
        // The count is exact: a case that names an error must log one line and no more, and the
        // others must log none.
        EXPECT_EQ(log.count(LogLevel::Error), c.error.empty() ? 0 : 1);
        if (!c.error.empty()) {
            EXPECT_TRUE(log.contains(LogLevel::Error, c.error));
        }
    }
}

class CatalogueFilesTest : public ::testing::Test {
protected:
    // Gives both files their content and makes the test folder the sole resource root, so the
    // shipped catalogues cannot be found by accident. The folder has to exist before the files are
    // written.
    void useCatalogue(const std::string& books, const std::string& recharge) {
        std::filesystem::create_directories(m_state.folder() / "assets/config");
        writeBytes(m_state.folder() / "assets/config/books.txt", books);
        writeBytes(m_state.folder() / "assets/config/recharge.txt", recharge);
        Resources::setRoots({m_state.folder() / "assets"});
    }
    // Native reaches the host only once it is bound to it.
    void bindNative() {
        // Ends with this function, before a test opens its own log, so lines written during Init
        // do not count among the catalogue's.
        LogCapture quiet;
        Native::Init();
    }

    // Members are destroyed in reverse order: the engine goes first, then the host, and the state
    // with its folder last.
    AppTestState m_state;
    FakeHost m_host;
    Engine m_engine;
};

TEST_F(CatalogueFilesTest, ShippedCatalogueHasBooksAndThePacksOfTheShop) {
    bindNative();
    LogCapture log;
    BookManager::ReadBooksFromConfig(savedAutoUnlock);
    PayManager::LoadPurchaseConfig();
    EXPECT_EQ(log.count(LogLevel::Error), 0);
    EXPECT_GE(BookManager::books.size(), 2u);
    // These four packs have to be present by id; the list may hold more.
    for (int32_t id = 101; id <= 104; ++id)
        EXPECT_NE(PayManager::getShopItemById(id), nullptr) << id;

    // Collected in list order, because the comparison below is sensitive to the order in which
    // products are registered.
    std::vector<std::string> skus;
    for (const auto& item : PayManager::shopItemList)
        skus.push_back(item->itemId);
    // Calling back() on an empty vector is undefined, so the test stops here if the host was never
    // called.
    ASSERT_FALSE(m_host.calls.empty());
    EXPECT_EQ(m_host.calls.back(), (FakeHost::Call{"InitSku", {skus, nullptr}}));
}

TEST_F(CatalogueFilesTest, AutoUnlockComesFromTheSaveAndOneIdSharesOneEntry) {
    useCatalogue(
        "[books]\n1\tA\tc\td\t1\tf\tx\n2\tB\tc\td\t1\tf\tx\n3\tC\tc\td\t1\tf\tx\n4\tD\tc\td\t1\tf\tx\n"
        "1\tE\tc\td\t1\tf\tx\n[end]",
        "");
    // Saved before the read, since the switch is asked for while the books are built. Only the
    // value 1 turns it on: book 2 has 0, book 3 has 2 and book 4 has nothing saved, and all three
    // come out off.
    LocalSaveManager::saveBookIntValue(1, "autoUnlock", 1);
    LocalSaveManager::saveBookIntValue(2, "autoUnlock", 0);
    LocalSaveManager::saveBookIntValue(3, "autoUnlock", 2);
    LogCapture log;
    BookManager::ReadBooksFromConfig(savedAutoUnlock);
    std::vector<bool> switches;
    for (const auto& book : BookManager::books)
        switches.push_back(book->autoUnlock);
    // The fifth entry is the second row with id 1, which finds the same saved value as the first.
    EXPECT_EQ(switches, (std::vector<bool>{true, false, false, false, true}));
    EXPECT_TRUE(log.contains(LogLevel::Info, "book.autoUnlock=True"));
    EXPECT_TRUE(log.contains(LogLevel::Info, "book.autoUnlock=False"));
}

// A count no book has would make the reader build a record per chapter: a
// million took 51 s and logged a million lines, 2^31 - 1 never opened.
TEST_F(CatalogueFilesTest, ChapterCountsPastTheLimitLeaveTheBookOut) {
    // The limit is inclusive: 100000 chapters pass, while 1000000 and 2147483647 each cost their
    // book its place and log one error.
    useCatalogue("[books]\n1\tA\tc\td\t1000000\tf\tx\n2\tB\tc\td\t2147483647\tf\tx\n"
                 "3\tC\tc\td\t100000\tf\tx\n[end]",
                 "");
    LogCapture log;
    BookManager::ReadBooksFromConfig(savedAutoUnlock);
    ASSERT_EQ(BookManager::books.size(), 1u);
    EXPECT_EQ(BookManager::books[0]->id, 3) << "the limit itself is a count a book may have";
    EXPECT_EQ(log.count(LogLevel::Error), 2);
    EXPECT_TRUE(
        log.contains(LogLevel::Error,
                     "config/books: book 1 left out, its chapter count 1000000 is past the limit of 100000"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "book 2 left out, its chapter count 2147483647"));
}

TEST_F(CatalogueFilesTest, MissingCataloguesGiveEmptyListsAndStillRegisterTheProducts) {
    useCatalogue("", "");
    // Removed after the roots are set, so the roots stay valid and the files are absent rather
    // than empty.
    std::filesystem::remove_all(m_state.folder() / "assets/config");
    bindNative();
    LogCapture log;
    BookManager::ReadBooksFromConfig(savedAutoUnlock);
    PayManager::LoadPurchaseConfig();
    EXPECT_TRUE(BookManager::books.empty());
    EXPECT_TRUE(PayManager::shopItemList.empty());
    EXPECT_TRUE(log.contains(LogLevel::Error, "config/books"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "config/recharge"));
    // The empty product list still has to reach the host as a call of its own.
    EXPECT_EQ(m_host.calls.back(), (FakeHost::Call{"InitSku", {std::vector<std::string>{}, nullptr}}));
}

TEST_F(CatalogueFilesTest, PriceListColumnsAndFirstMatchLookups) {
    // The amount is the fifth column, the product identifier the sixth and the price the seventh.
    // Id 101 and sku.a each occur twice on purpose, in different rows.
    useCatalogue("", "[items]\n101\ta\tb\tc\t20\tsku.a\t$0.99\n102\ta\tb\tc\t0x40\tsku.b\t$2.99\n"
                     "103\ta\tb\tc\t99\tsku.a\t$9.99\n101\ta\tb\tc\t1\tsku.c\t$1.00\n[end]");
    bindNative();
    PayManager::LoadPurchaseConfig();
    ASSERT_EQ(PayManager::shopItemList.size(), 4u);
    const auto second = PayManager::shopItemList[1];
    EXPECT_EQ(second->id, 102);
    EXPECT_EQ(second->itemAmount, 64);
    EXPECT_EQ(second->itemId, "sku.b");
    EXPECT_EQ(second->priceStr, "$2.99");
    // This compares pointers, so the lookup must return the very entry in the list. Rows 1 and 4
    // share id 101, and rows 1 and 3 share sku.a; the earliest wins both times.
    EXPECT_EQ(PayManager::getShopItemById(101), PayManager::shopItemList[0]);
    EXPECT_EQ(PayManager::getShopItemByItemId("sku.a"), PayManager::shopItemList[0]);
    // Product identifiers match by exact case, and a lookup without a match gives null.
    EXPECT_EQ(PayManager::getShopItemByItemId("SKU.A"), nullptr);
    EXPECT_EQ(PayManager::getShopItemById(105), nullptr);
}

} // namespace
