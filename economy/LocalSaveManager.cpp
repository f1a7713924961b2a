/*
 * Keeps the save as one JSON document in memory, which the getters read without touching the
 * store. A setter finds or creates the object it belongs to, changes it and calls write(), which
 * serialises, encrypts and stores the whole document, or only marks a write as pending while a
 * WriteBatch is open. loadLocalSave has to run before the setters, since it replaces the document
 * and with it any change made earlier. The outcome of each attempt to store goes through
 * noteStored, which releases the waiting retries once the store works again.
 */
#include "economy/LocalSaveManager.h"

#include "economy/CToolsAes.h"
#include "economy/TimeUtil.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/Clock.h"
#include "engine/device/JsonNesting.h"
#include "engine/device/Preferences.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <utility>

namespace {

using Document = LocalSaveManager::Document;
using IntRange = LocalSaveManager::IntRange;

constexpr IntRange int32Range{std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
constexpr IntRange int64Range{std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};

// A number of the document as an integer of the range, a fraction cut toward
// zero; no value when it lies outside the range or is not finite.
std::optional<int64_t> integerIn(const Document& number, IntRange range) {
    // Compared as unsigned, because a value above 2^63 - 1 would turn negative in the cast and
    // could pass the bounds. The test for a negative maximum comes first, as casting that maximum
    // to unsigned would make it huge.
    if (number.is_number_unsigned()) {
        const uint64_t value = number.get<uint64_t>();
        if (range.max < 0 || value > static_cast<uint64_t>(range.max)) {
            return std::nullopt;
        }
        return static_cast<int64_t>(value);
    }
    if (number.is_number_integer()) {
        const int64_t value = number.get<int64_t>();
        return value < range.min || value > range.max ? std::nullopt : std::optional(value);
    }
    // Cut before the bounds are tested, so 2147483647.9 still passes as 2147483647 for the 32-bit
    // range, while 2147483648.0 is refused. For 64 bits the limit is 2^63 itself, which keeps the
    // final cast within int64.
    const double value = std::trunc(number.get<double>());
    // The upper bound as a double is exact for 32 bits and rounds to 2^63 for 64.
    if (!std::isfinite(value) || value < static_cast<double>(range.min) ||
        value >= static_cast<double>(range.max) + 1.0) {
        return std::nullopt;
    }
    return static_cast<int64_t>(value);
}

constexpr std::string_view userDataKey = "userData";
constexpr std::string_view settingKey = "setting";
constexpr std::string_view bookDataKey = "bookData";
constexpr std::string_view bookIdKey = "bookId";

Preferences* store() {
    Preferences* preferences = Preferences::instance();
    if (!preferences) {
        Debug::LogError("LocalSaveManager: no preference store is open");
    }
    return preferences;
}

// The integer under the key of an object, or no value when the object or the
// key is absent. A value of another type, or one outside the range, is left as
// it is and reads as absent.
std::optional<int64_t> readInt(const Document* parent, std::string_view key, IntRange range) {
    // A null parent is allowed, so callers can pass on the result of findMember or queryOneBook
    // without testing it.
    if (!parent || !parent->is_object()) {
        return std::nullopt;
    }
    const auto found = parent->find(key);
    if (found == parent->end()) {
        return std::nullopt;
    }
    if (!found->is_number()) {
        Debug::LogError(fmt::format("LocalSaveManager: \"{}\" holds {}, not a number; reading the default",
                                    key, found->type_name()));
        return std::nullopt;
    }
    const std::optional<int64_t> value = integerIn(*found, range);
    if (!value) {
        Debug::LogError(
            fmt::format("LocalSaveManager: \"{}\" holds {}, outside {} to {}; reading the default", key,
                        found->dump(), range.min, range.max));
    }
    return value;
}

const Document* findMember(const Document& parent, std::string_view key) {
    // On a value that is not an object, find gives end(), so such a parent reads as having no
    // member. The returned pointer refers into the document and may dangle once a member is added,
    // because ordered_json keeps its members in a vector.
    const auto found = parent.find(key);
    return found == parent.end() ? nullptr : &*found;
}

bool isEntryOf(const Document& entry, int32_t bookId) {
    const std::optional<int64_t> id =
        entry.is_object() ? readInt(&entry, bookIdKey, int32Range) : std::nullopt;
    // An entry without a readable id matches no book, not even book 0.
    return id && *id == bookId;
}

// The save, or what a log line may say of it: its size.
std::string shownInLog(std::string_view save) {
    return LocalSaveManager::logDocuments ? std::string(save) : fmt::format("({} bytes)", save.size());
}

// A key for the unreadable value that no other value holds.
std::string asideKey(const Preferences& preferences) {
    const std::string base =
        fmt::format("{}.unreadable-{}", LocalSaveManager::saveKey, Clock::nowUnixMillis() / 1000);
    std::string key = base;
    // The base key has a resolution of one second, so a second copy within the same second would
    // overwrite the first. If "localSave.unreadable-1700000000" is taken, the next key tried ends
    // in "-2", then "-3".
    for (int number = 2; preferences.hasKey(key); ++number) {
        key = fmt::format("{}-{}", base, number);
    }
    return key;
}

} // namespace

void LocalSaveManager::loadLocalSave() {
    s_unreadable.reset();
    s_refusing = false;
    s_retries.clear();
    const Preferences* preferences = store();
    std::optional<std::string> stored;
    if (preferences && preferences->hasKey(saveKey)) {
        stored = preferences->getString(saveKey);
    }
    Debug::Log("读取到本地加密记录=" + shownInLog(stored.value_or("")));

    const AesDecryption decrypted = stored ? CToolsAes::decrypt(*stored) : AesDecryption{};
    Debug::Log("读取到本地解密记录=" + shownInLog(decrypted.text.value_or("{}")));

    // Without decrypted text "{}" is parsed, which succeeds. A failed decryption therefore can't
    // be seen from the document, and the failure code is tested before it.
    std::optional<Document> document = parse(decrypted.text.value_or("{}"));
    // A value cut short is usually no longer Base64; it is kept like any other.
    if (stored && (decrypted.failure == AesDecryptFailure::NotDecryptable ||
                   decrypted.failure == AesDecryptFailure::NotBase64)) {
        Debug::LogError(
            "LocalSaveManager: the stored save does not decrypt with this build's key; starting with "
            "an empty document");
        // The raw stored text is kept, not a decrypted form. storeEncrypted copies it to a key of
        // its own before the first write replaces it.
        s_unreadable = stored;
    } else if (!document) {
        Debug::LogError(
            fmt::format("LocalSaveManager: the stored save is not a JSON object nested at most {} levels "
                        "deep; starting with an empty document",
                        maxNesting));
        s_unreadable = stored;
    }
    s_document = document.value_or(Document::object());
}

std::optional<std::string> LocalSaveManager::decodeStr(std::string_view source) {
    return CToolsAes::AesDecrypt(source);
}

// Goes to the store at once, even while a batch is open, and leaves s_document alone. The next
// write of the document therefore replaces this text.
bool LocalSaveManager::AesSave(std::string_view source) {
    if (!encrypt(source)) {
        Debug::LogError("LocalSaveManager: the save could not be encrypted; it was not stored");
        noteStored(false);
        return false;
    }
    return storeEncrypted();
}

const std::string& LocalSaveManager::encode(const Document& document) {
    serialiseInto(document, s_buffers.text);
    // The level is tested here because shownInLog would otherwise build its string, possibly a
    // copy of the whole save, for a line that is then dropped.
    if (EngineLog::passes(LogLevel::Info)) {
        Debug::Log("保存到本地=" + shownInLog(s_buffers.text));
    }
    if (!encrypt(s_buffers.text)) {
        // write() recognises a failure only by the empty text, so nothing from an earlier write
        // may remain in the buffer.
        s_buffers.stored.clear();
    }
    return s_buffers.stored;
}

bool LocalSaveManager::encrypt(std::string_view source) {
    if (!CToolsAes::encryptInto(source, s_buffers.cipher, s_buffers.stored)) {
        return false;
    }
    if (EngineLog::passes(LogLevel::Info)) {
        Debug::Log("保存到本地加密字串=" + shownInLog(s_buffers.stored));
    }
    return true;
}

// Expects the encrypted text in s_buffers.stored, so a successful encrypt must come directly
// before it. Each way out reports to noteStored, which keeps storeRefusing and the retries in step
// with the store.
bool LocalSaveManager::storeEncrypted() {
    Preferences* preferences = store();
    if (!preferences) {
        noteStored(false);
        return false;
    }
    if (s_unreadable) {
        const std::string key = asideKey(*preferences);
        // Without the copy the unreadable save would be lost, so it stays in
        // place until a later write manages to keep it.
        if (!preferences->setString(key, *s_unreadable).ok()) {
            noteStored(false);
            return false;
        }
        Debug::LogWarning(fmt::format("LocalSaveManager: kept the unreadable save under \"{}\"", key));
        // Cleared only after the copy was stored; from then on writes go straight to the save key
        // and make no further copies.
        s_unreadable.reset();
    }
    // The store logs a failed write itself; the document stays in memory and
    // the next write stores it whole.
    const bool stored = preferences->setString(saveKey, s_buffers.stored).ok();
    noteStored(stored);
    return stored;
}

void LocalSaveManager::noteStored(bool stored) {
    // Must be worked out before s_refusing is overwritten, since it needs the previous outcome. A
    // failure followed by a success heals and releases the retries; two successes in a row do not,
    // so a retry added while the store works stays queued until a later failure has healed.
    const bool healed = stored && s_refusing;
    s_refusing = !stored;
    if (!healed || s_retries.empty()) {
        return;
    }
    Debug::Log("LocalSaveManager: the store takes writes again");
    // On the next turn, so that the write that healed ends before what
    // waited for it writes in turn.
    for (std::function<void()>& retry : std::exchange(s_retries, {})) {
        Engine::instance().mainThread().post(std::move(retry));
    }
}

void LocalSaveManager::retryWhenStored(std::function<void()> retry) {
    s_retries.push_back(std::move(retry));
}

bool LocalSaveManager::isFirstRun() {
    if (getIntSettingData("have_run", 0) != 0) {
        return false;
    }
    // The mark is set in memory whether or not the write succeeds, so a second call in the same
    // run answers false.
    saveIntSettingData("have_run", 1);
    return true;
}

int64_t LocalSaveManager::getIntUserData(std::string_view key, int32_t defaultValue) {
    return getIntUserData(key, defaultValue, int64Range);
}

int64_t LocalSaveManager::getIntUserData(std::string_view key, int64_t defaultValue, IntRange range) {
    // The default is returned as given and is not checked against the range.
    return readInt(findMember(s_document, userDataKey), key, range).value_or(defaultValue);
}

bool LocalSaveManager::saveIntUserData(std::string_view key, int64_t value) {
    // A false from here means that nothing was changed, while a false from write() leaves the new
    // value in memory.
    Document* userData = memberObject(s_document, userDataKey);
    if (!userData) {
        return false;
    }
    (*userData)[key] = value;
    return write();
}

int32_t LocalSaveManager::getIntSettingData(std::string_view key, int32_t defaultValue) {
    // The cast loses nothing: readInt has limited the value to 32 bits, and the default is an
    // int32 already.
    return static_cast<int32_t>(
        readInt(findMember(s_document, settingKey), key, int32Range).value_or(defaultValue));
}

bool LocalSaveManager::saveIntSettingData(std::string_view key, int32_t value) {
    Document* setting = memberObject(s_document, settingKey);
    if (!setting) {
        return false;
    }
    (*setting)[key] = value;
    return write();
}

const LocalSaveManager::Document* LocalSaveManager::queryOneBook(int32_t bookId) {
    const Document* books = findMember(s_document, bookDataKey);
    if (!books || !books->is_array()) {
        return nullptr;
    }
    // If two entries hold the same id, the first one wins. mutableBook searches in the same order,
    // so reads and changes meet the same entry.
    for (const Document& entry : *books) {
        if (isEntryOf(entry, bookId)) {
            return &entry;
        }
    }
    return nullptr;
}

int32_t LocalSaveManager::getBookIntValue(int32_t bookId, std::string_view key, int32_t defaultValue) {
    return static_cast<int32_t>(readInt(queryOneBook(bookId), key, int32Range).value_or(defaultValue));
}

bool LocalSaveManager::saveBookIntValue(int32_t bookId, std::string_view key, int32_t value) {
    Document* entry = mutableBook(bookId);
    if (!entry) {
        return false;
    }
    (*entry)[key] = value;
    return write();
}

namespace {
// Calls `found` with each whole number of a book's array under `key` until it returns true.
template <typename Found>
bool findInBookIntArr(const LocalSaveManager::Document* entry, int32_t bookId, std::string_view key,
                      Found found) {
    const LocalSaveManager::Document* values = entry ? findMember(*entry, key) : nullptr;
    if (!values || !values->is_array()) {
        return false;
    }
    for (const LocalSaveManager::Document& value : *values) {
        if (!value.is_number()) {
            continue;
        }
        // A fraction is cut here too, so 4.7 counts as 4. Elements that are not numbers are passed
        // over without a log line, and one bad element does not end the walk.
        const std::optional<int64_t> number = integerIn(value, int32Range);
        if (!number) {
            Debug::LogError(fmt::format("LocalSaveManager: \"{}\" of book {} holds {}, outside {} to {}; "
                                        "reading it as absent",
                                        key, bookId, value.dump(), int32Range.min, int32Range.max));
        } else if (found(static_cast<int32_t>(*number))) {
            return true;
        }
    }
    return false;
}
} // namespace

bool LocalSaveManager::checkBookIntArrContainValue(int32_t bookId, std::string_view key, int32_t chapterId) {
    return findInBookIntArr(queryOneBook(bookId), bookId, key,
                            [chapterId](int32_t value) { return value == chapterId; });
}

std::vector<int32_t> LocalSaveManager::getBookIntArr(int32_t bookId, std::string_view key) {
    std::vector<int32_t> values;
    findInBookIntArr(queryOneBook(bookId), bookId, key, [&values](int32_t value) {
        values.push_back(value);
        // Returning false keeps the walk going to the end of the array.
        return false;
    });
    // std::unique removes only neighbouring duplicates, so the sort has to come first: 7, 4, 7, 5
    // becomes 4, 5, 7, 7 and then 4, 5, 7.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

bool LocalSaveManager::saveBookIntArrValue(int32_t bookId, std::string_view key, int32_t value) {
    Document* entry = mutableBook(bookId);
    if (!entry) {
        return false;
    }
    // operator[] adds a missing key with a null value, which the next step turns into an empty
    // array. Null thus counts as absent, and any other type is left untouched.
    Document& values = (*entry)[key];
    if (values.is_null()) {
        values = Document::array();
    }
    if (!values.is_array()) {
        Debug::LogError(
            fmt::format("LocalSaveManager: \"{}\" of book {} holds {}, not an array; {} was not added", key,
                        bookId, values.type_name(), value));
        return false;
    }
    // Looks the book up again by its id and finds the array just prepared, since mutableBook has
    // made sure that the entry exists. The check only reads, so the reference to the array stays
    // valid.
    if (!checkBookIntArrContainValue(bookId, key, value)) {
        values.push_back(value);
    }
    return write();
}

std::optional<int32_t> LocalSaveManager::getBookObjectInt(int32_t bookId, std::string_view key,
                                                          std::string_view member) {
    const Document* entry = queryOneBook(bookId);
    const Document* object = entry ? findMember(*entry, key) : nullptr;
    if (!object) {
        return std::nullopt;
    }
    if (!object->is_object()) {
        Debug::LogError(
            fmt::format("LocalSaveManager: \"{}\" of book {} holds {}, not an object; reading it as "
                        "absent",
                        key, bookId, object->type_name()));
        return std::nullopt;
    }
    const std::optional<int64_t> value = readInt(object, member, int32Range);
    return value ? std::optional(static_cast<int32_t>(*value)) : std::nullopt;
}

bool LocalSaveManager::saveBookObjectInts(
    int32_t bookId, std::string_view key,
    std::initializer_list<std::pair<std::string_view, int32_t>> members) {
    Document* entry = mutableBook(bookId);
    if (!entry) {
        return false;
    }
    // Built apart and then moved in, so members that are not listed disappear and the old value
    // may be of any type. Saving only "chapter" over {"chapter": 4, "character": 1200} would drop
    // "character".
    Document object = Document::object();
    for (const auto& [member, value] : members) {
        object[member] = value;
    }
    (*entry)[key] = std::move(object);
    return write();
}

int64_t LocalSaveManager::getLastTakeFreeTicketTime() {
    // A stored time outside the bounds of TimeUtil reads as 0, the same as one never saved.
    return getIntUserData("takeFreeTicketTime", 0, {TimeUtil::minSecondCount, TimeUtil::maxSecondCount});
}

bool LocalSaveManager::saveTakeFreeTicketTime(int64_t time) {
    return saveIntUserData("takeFreeTicketTime", time);
}

int32_t LocalSaveManager::getThemeColor() {
    return getIntSettingData("themeColor", 0);
}

bool LocalSaveManager::saveThemeColor(int32_t color) {
    return saveIntSettingData("themeColor", color);
}

int32_t LocalSaveManager::getFontSizeLevel() {
    return getIntSettingData("fontSizeLevel", 0);
}

bool LocalSaveManager::saveFontSizeLevel(int32_t level) {
    return saveIntSettingData("fontSizeLevel", level);
}

std::string LocalSaveManager::serialise(const Document& document) {
    std::string text;
    serialiseInto(document, text);
    return text;
}

void LocalSaveManager::serialiseInto(const Document& document, std::string& text) {
    text.clear();
    // Uses the library's internal serializer because dump() would return a new string each time,
    // while this one appends to the given buffer; hence the clear() before it. The class lies in a
    // detail namespace, so a library update may change it. With the replace handler, invalid UTF-8
    // becomes a replacement character and does not throw.
    nlohmann::detail::serializer<Document> writer(nlohmann::detail::output_adapter<char, std::string>(text),
                                                  ' ', Document::error_handler_t::replace);
    writer.dump(document, true, false, 2);
}

std::optional<LocalSaveManager::Document> LocalSaveManager::parse(std::string_view text) {
    // The depth is tested on the raw text, before a nested document is built from it.
    if (jsonNestedDeeperThan(text, maxNesting)) {
        return std::nullopt;
    }
    // With exceptions turned off, a syntax error gives a discarded value. The object test after it
    // also refuses valid JSON such as [1] or null.
    Document document = Document::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        return std::nullopt;
    }
    return document;
}

LocalSaveManager::WriteBatch::WriteBatch() {
    ++s_batchDepth;
}

LocalSaveManager::WriteBatch::~WriteBatch() {
    (void)commit();
}

bool LocalSaveManager::WriteBatch::commit() {
    // The order of these tests matters. m_open is cleared first, so the destructor after an
    // explicit commit() does not lower the depth again. With two nested batches the inner commit
    // lowers the depth from 2 to 1 and returns, and the outer one reaches 0 and writes if a change
    // is waiting.
    if (!std::exchange(m_open, false) || --s_batchDepth > 0 || !s_writeHeldBack) {
        return true;
    }
    // Cleared before writing, so a failed write is not left pending here; the document in memory
    // still holds the changes for the next write.
    s_writeHeldBack = false;
    return write();
}

bool LocalSaveManager::write() {
    // Nothing is serialised or encrypted while a batch is open; however many changes are made,
    // they leave a single flag.
    if (s_batchDepth > 0) {
        s_writeHeldBack = true;
        return true;
    }
    if (encode(s_document).empty()) {
        Debug::LogError("LocalSaveManager: the save could not be encrypted; it was not stored");
        noteStored(false);
        return false;
    }
    return storeEncrypted();
}

LocalSaveManager::Document* LocalSaveManager::mutableBook(int32_t bookId) {
    Document& books = s_document[bookDataKey];
    if (books.is_null()) {
        books = Document::array();
    }
    if (!books.is_array()) {
        Debug::LogError(
            fmt::format("LocalSaveManager: \"bookData\" holds {}, not an array; book {} was not saved",
                        books.type_name(), bookId));
        return nullptr;
    }
    for (Document& entry : books) {
        if (isEntryOf(entry, bookId)) {
            return &entry;
        }
    }
    // Adds the entry in memory only; the caller's write() stores it. The returned pointer is valid
    // until the array grows again, so it must be used before another book is added.
    Document entry = Document::object();
    entry[bookIdKey] = bookId;
    books.push_back(std::move(entry));
    return &books.back();
}

LocalSaveManager::Document* LocalSaveManager::memberObject(Document& parent, std::string_view key) {
    // Creates the member when it is missing. A value of another type is kept and refused with
    // null, so a setter never overwrites data it does not understand.
    Document& member = parent[key];
    if (member.is_null()) {
        member = Document::object();
    }
    if (!member.is_object()) {
        Debug::LogError(
            fmt::format("LocalSaveManager: \"{}\" holds {}, not an object; the change was not saved", key,
                        member.type_name()));
        return nullptr;
    }
    return &member;
}
