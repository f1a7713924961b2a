#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The save document: everything the user owns or has chosen, one JSON object
// kept in memory for the whole run and written back whole, encrypted, to the
// preference store under "localSave" after every change.
//
//   "userData":  "recharge", "takeFreeTicket", "consumeTicket", "takeFreeTicketTime",
//                "creditedOrders": [the order numbers of the last purchases credited]
//   "setting":   "have_run", "themeColor", "fontSizeLevel"
//   "bookData":  [{"bookId", "autoUnlock", "readPos", "readChapter", "unlock": [..], "read": [..],
//                  "readPlace": {"chapter", "character"}}]
//
// Any member may be absent and then reads as the caller's default. Members stay
// in the order they were first written. Main thread only.
//
// Every write answers whether it reached the disk. A write held back by a
// WriteBatch answers true; the batch's commit tells whether it was stored.
// A write that fails leaves the change in memory; the next write stores the
// whole document again.
class LocalSaveManager {
public:
    using Document = nlohmann::ordered_json;

    static constexpr std::string_view saveKey = "localSave";
    // The app's saves are four levels deep; a deeper text is damaged or hostile,
    // and copying it would take stack in proportion to its depth.
    static constexpr size_t maxNesting = 32;

    // Builds the in-memory document from the preference store; an absent or
    // unreadable save gives an empty document. Forgets the retries of the run before.
    static void loadLocalSave();
    // A testing aid (velnor --log-saves): the save's log lines show the text,
    // which the soak and kill loop check durability against. Otherwise they
    // show its size only: the save is no log's business, at any level.
    static inline bool logDocuments = false;
    static std::optional<std::string> decodeStr(std::string_view source);
    // Encrypts the text and stores it under "localSave".
    static bool AesSave(std::string_view source);
    // What every write does before it stores: the document as text, the log
    // lines, the encryption. Gives the stored form (empty when encryption
    // failed), in a buffer kept for the next write.
    static const std::string& encode(const Document& document);

    // True exactly once in the life of the save document.
    static bool isFirstRun();

    // The bounds, both included, of a number the document may hold for a key;
    // any other number reads as the default, with an error line.
    struct IntRange {
        int64_t min = 0;
        int64_t max = 0;
    };

    static int64_t getIntUserData(std::string_view key, int32_t defaultValue);
    static int64_t getIntUserData(std::string_view key, int64_t defaultValue, IntRange range);
    static bool saveIntUserData(std::string_view key, int64_t value);
    static int32_t getIntSettingData(std::string_view key, int32_t defaultValue);
    static bool saveIntSettingData(std::string_view key, int32_t value);

    // The book's entry, or null when it has none.
    static const Document* queryOneBook(int32_t bookId);
    static int32_t getBookIntValue(int32_t bookId, std::string_view key, int32_t defaultValue);
    static bool saveBookIntValue(int32_t bookId, std::string_view key, int32_t value);
    static bool checkBookIntArrContainValue(int32_t bookId, std::string_view key, int32_t chapterId);
    // The whole numbers of a book's array under `key`, sorted, each once, for
    // look-ups by binary search instead of a walk over the array for each.
    static std::vector<int32_t> getBookIntArr(int32_t bookId, std::string_view key);
    // Appends the value to the book's array unless it is there, and writes in either case.
    static bool saveBookIntArrValue(int32_t bookId, std::string_view key, int32_t value);
    // A member of a book's object of integers, as "readPlace": {"chapter": 4,
    // "character": 1200}; absent, or not an int32, reads as absent.
    static std::optional<int32_t> getBookObjectInt(int32_t bookId, std::string_view key,
                                                   std::string_view member);
    // Replaces the book's object under the key by these members.
    static bool saveBookObjectInts(int32_t bookId, std::string_view key,
                                   std::initializer_list<std::pair<std::string_view, int32_t>> members);

    // Credited purchases (LocalSaveManagerOrders.cpp). The counter and the
    // order number go into one write, so a crash keeps both or neither.
    static constexpr size_t creditedOrdersKept = 100;
    static bool isOrderCredited(std::string_view orderNumber);
    static bool saveRechargeForOrder(int64_t recharge, std::string_view orderNumber);

    static int64_t getLastTakeFreeTicketTime();
    static bool saveTakeFreeTicketTime(int64_t time);
    static int32_t getThemeColor();
    static bool saveThemeColor(int32_t color);
    static int32_t getFontSizeLevel();
    static bool saveFontSizeLevel(int32_t level);

    // Holds back the writes of the changes made while it lives; the outermost
    // one writes the document once, if anything changed, so that changes that
    // belong together reach the store in one durable step.
    class WriteBatch {
    public:
        WriteBatch();
        // Commits, unless commit() was called.
        ~WriteBatch();
        // Ends the hold now: false when the held-back write did not reach the
        // disk. An inner batch, or one with nothing held back, answers true.
        bool commit();
        WriteBatch(const WriteBatch&) = delete;
        WriteBatch& operator=(const WriteBatch&) = delete;

    private:
        bool m_open = true;
    };

    // False from a write that did not reach the disk until one that did.
    static bool storeRefusing() { return s_refusing; }
    // Runs `retry` once, on the main thread's next turn, after the next write
    // that reaches the disk following a failed one; what could not be saved
    // waits for it.
    static void retryWhenStored(std::function<void()> retry);

    // The document as loaded and changed so far.
    static const Document& document() { return s_document; }
    // Puts back a document whose changes could not be stored; writes nothing.
    static void restoreDocument(Document document) { s_document = std::move(document); }
    // The text that every write stores, encrypted: the document indented by two spaces.
    static std::string serialise(const Document& document);
    // The same into `text`, replacing what it held and keeping its capacity.
    static void serialiseInto(const Document& document, std::string& text);
    // Parses a decrypted save; no value when the text is not a JSON object or
    // is nested deeper than maxNesting.
    static std::optional<Document> parse(std::string_view text);

private:
    static bool write();
    // Encrypts into the kept buffers, with its log line; false when the cipher fails.
    static bool encrypt(std::string_view source);
    // Stores the kept encrypted text, first keeping aside an unreadable old save.
    static bool storeEncrypted();
    static void noteStored(bool stored);
    static Document* mutableBook(int32_t bookId);
    static Document* memberObject(Document& parent, std::string_view key);

    static inline Document s_document = Document::object();
    static inline int s_batchDepth = 0;
    static inline bool s_writeHeldBack = false;
    // The text, the cipher bytes and the Base64 text of the last write, kept
    // so that a write allocates nothing once they have grown to the save's size.
    struct Buffers {
        std::string text;
        std::string cipher;
        std::string stored;
    };
    static inline Buffers s_buffers;
    // A stored value that could not be read; kept aside in the store before the
    // first write replaces it.
    static inline std::optional<std::string> s_unreadable;
    static inline bool s_refusing = false;
    static inline std::vector<std::function<void()>> s_retries;
};
