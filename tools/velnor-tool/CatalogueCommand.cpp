/*
 * Prints a book or price catalogue as JSON, or checks the catalogues and the files they refer to
 * in asset folders. The printing commands and the check use the app's own readers, so the tool
 * accepts the same rows as the app. For a check, the folders first become the resource roots, then
 * one checker walks the books and the price list, gathering problems as it goes, and prints them
 * together at the end. Errors that the readers log are caught and either raise the exit status or
 * become problems.
 */
#include "core/BookManager.h"
#include "core/CTools.h"
#include "core/CatalogueRows.h"
#include "engine/core/Log.h"
#include "engine/core/LogCapture.h"
#include "engine/device/DurableFile.h"
#include "engine/device/Utf8.h"
#include "engine/res/Resources.h"
#include "engine/text/Utf16.h"
#include "platform/PayManager.h"
#include "tools/velnor-tool/HallCoverSize.h"
#include "tools/velnor-tool/Subcommand.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

// Declared ahead of its definition because run() passes it to usageError, while its own
// initialiser needs the address of run(). The extern also gives this const object external
// linkage, which it would not have by default.
extern const Subcommand catalogueSubcommand;

namespace {

using Json = nlohmann::ordered_json;

constexpr int32_t maxChapterCount = Book::chapterCountLimit;

void printJson(const Json& json) {
    // Characters outside ASCII are printed as they are, not escaped. Bytes that are not valid
    // UTF-8 come out as the replacement character, where the default handler would make dump
    // throw.
    std::puts(json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

// Reads a catalogue file given on the command line; the status when it cannot be read.
std::optional<std::string> readCatalogueFile(const std::string& file) {
    // Two failures are told apart: an error from the read itself, and a successful read that holds
    // no value because there is no such file.
    auto read = DurableFile::read(file);
    if (!read.ok()) {
        std::fprintf(stderr, "velnor-tool: %s\n", read.error().message.c_str());
        return std::nullopt;
    }
    if (!read.value()) {
        std::fprintf(stderr, "velnor-tool: %s does not exist\n", file.c_str());
        return std::nullopt;
    }
    return *read.value();
}

// Prints the rows the app's reader takes from FILE as a JSON array. The
// reader's error lines go to stderr and make the status 1.
template <class Read, class ToJson>
int printRows(const std::string& file, Read read, ToJson toJson) {
    const std::optional<std::string> text = readCatalogueFile(file);
    if (!text)
        return 1;
    int errors = 0;
    // Registered only once the file has been read, so that just the errors logged during the
    // reading of the rows are counted.
    const int observer = EngineLog::addObserver([&errors](LogLevel level, std::string_view) {
        if (level >= LogLevel::Error)
            ++errors;
    });
    Json rows = Json::array();
    for (const auto& row : read(*text, file))
        rows.push_back(toJson(*row));
    // The observer refers to the local `errors`, so it has to go before this function returns.
    EngineLog::removeObserver(observer);
    // Rows that were read are printed even when others caused errors, so status 1 can come with a
    // usable list.
    printJson(rows);
    return errors == 0 ? 0 : 1;
}

// The ordered JSON type keeps the keys in the order written here, where the plain one would sort
// them by name.
Json bookJson(const Book& book) {
    return {{"id", book.id},
            {"name", book.name},
            {"coverName", book.coverName},
            {"desc", book.desc},
            {"maxChapter", book.maxChapter},
            {"chapterFolderName", book.chapterFolderName},
            {"categoryArr", book.categoryArr}};
}

Json shopItemJson(const ShopItem& item) {
    return {{"id", item.id},
            {"itemAmount", item.itemAmount},
            {"itemId", item.itemId},
            {"priceStr", item.priceStr}};
}

// Problems found in an asset folder, one line each.
class Checker {
public:
    void checkBooks() {
        const auto books = read<Book>(BookManager::readBooks, BookManager::configPath, "[books]");
        // Matched to `books` by index, which holds only while rowLines skips the same rows as the
        // reader does. A change to the reader's row filter has to be made there too.
        const std::vector<size_t> lines = rowLines(BookManager::configPath, "[books]");
        std::map<int32_t, int> seen;
        for (size_t i = 0; i < books.size(); ++i) {
            const auto& book = books[i];
            const std::string label = "book " + std::to_string(book->id) + " \"" + book->name + "\"";
            // The file line goes only into category problems, and a book without a matching line
            // gets no category check.
            if (i < lines.size())
                checkCategories(std::string(BookManager::configPath) + ":" + std::to_string(lines[i]) + ": " +
                                    label,
                                *book);
            // Comparing with exactly 2 reports a shared id once, however many books use it.
            if (++seen[book->id] == 2)
                report(std::string(BookManager::configPath) + ": the id " + std::to_string(book->id) +
                       " is used by more than one book");
            if (book->maxChapter <= 0)
                report(label + ": no chapters (chapter count " + std::to_string(book->maxChapter) + ")");
            // The chapter loop and the cover check are both skipped here. A count of zero or less
            // does not stop at this point: the loop then runs no times, but the cover is still
            // checked.
            if (chapterCountTooLarge(label, book->maxChapter))
                continue;
            for (int32_t chapter = 1; chapter <= book->maxChapter; ++chapter)
                checkChapter(label, *book, chapter);
            checkCover(label, *book);
        }
        m_books = books.size();
    }

    void checkPriceList() {
        const auto items = read<ShopItem>(PayManager::readShopItems, PayManager::configPath, "[items]");
        std::map<int32_t, int> ids;
        std::map<std::string, int> products;
        for (const auto& item : items) {
            if (++ids[item->id] == 2)
                report(std::string(PayManager::configPath) + ": the id " + std::to_string(item->id) +
                       " is used by more than one pack");
            if (++products[item->itemId] == 2)
                report(std::string(PayManager::configPath) + ": the product identifier \"" + item->itemId +
                       "\" is used by more than one pack");
        }
        // Looks at the ids gathered above, so it has to follow the loop. With packs 101, 102 and
        // 104 in the list, only 103 is reported.
        for (int32_t id = 101; id <= 104; ++id)
            if (!ids.contains(id))
                report(std::string(PayManager::configPath) + ": the pack " + std::to_string(id) +
                       " that the shop offers is missing");
        m_packs = items.size();
    }

    int finish() const {
        for (const std::string& problem : m_problems)
            std::puts(problem.c_str());
        // The counts are printed only when no problem was found, so they never include a faulty
        // row.
        if (!m_problems.empty())
            return 1;
        std::printf("The catalogue is sound: %zu books, %zu ticket packs.\n", m_books, m_packs);
        return 0;
    }

private:
    // Chapters outside these lengths are a cut-off file or two chapters run together.
    static constexpr int32_t kShortestChapter = 500;
    static constexpr int32_t kLongestChapter = 20000;

    // A count no book could have is reported, and its chapters are not walked:
    // 2147483647 of them would take hours.
    bool chapterCountTooLarge(const std::string& label, int32_t count) {
        if (count <= maxChapterCount)
            return false;
        report(label + ": the chapter count " + std::to_string(count) + " is past the limit of " +
               std::to_string(maxChapterCount) + "; its chapters and cover were not checked");
        return true;
    }

    // The readers replace nothing, so bytes that are not UTF-8 would reach the screens.
    void reportInvalidUtf8(std::string_view path, std::string_view text) {
        size_t line = 1;
        size_t start = 0;
        while (start <= text.size()) {
            // A last line without a line feed gives npos, which min turns into the text's size.
            // For "ab\ncd" the ends are 2 and 5, and the next start, 6, is past the size and ends
            // the loop. Cutting at line feeds cannot split a character, as the bytes of a longer
            // UTF-8 sequence are all above the ASCII range.
            const size_t end = std::min(text.find('\n', start), text.size());
            if (!isValidUtf8(text.substr(start, end - start))) {
                report(std::string(path) + ": line " + std::to_string(line) + " is not valid UTF-8");
                // One report per file is enough, so the search stops at the first bad line.
                return;
            }
            start = end + 1;
            ++line;
        }
    }

    void report(std::string problem) { m_problems.push_back(CTools::excerpt(problem, 500)); }

    // The file lines of a catalogue's rows, in the order its reader gives them: the lines between
    // the marker and "[end]" that are not blank and have every field a row needs, cut as it cuts.
    static std::vector<size_t> rowLines(std::string_view path, std::string_view marker) {
        // What this load logs is dropped, because read() has already loaded the same path and
        // reported its errors.
        LogCapture capture;
        const std::optional<std::string> text = Resources::loadText(path);
        std::vector<size_t> lines;
        const size_t begin = text ? text->find(marker) : std::string::npos;
        if (begin == std::string::npos)
            return lines;
        // Without an "[end]" after the marker, the rows run to the end of the text.
        const size_t end = std::min(text->find("[end]", begin + marker.size()), text->size());
        size_t line = size_t(std::count(text->begin(), text->begin() + ptrdiff_t(begin), '\n')) + 1;
        for (size_t start = begin + marker.size(); start < end; ++line) {
            const size_t stop = std::min(text->find('\n', start), end);
            const std::string_view row = std::string_view(*text).substr(start, stop - start);
            const auto fields = CTools::splitStr(row, "\t", false);
            if (!CTools::trim(row).empty() && fields && fields->size() >= catalogueFieldCount)
                lines.push_back(line);
            start = stop + 1;
        }
        return lines;
    }

    void checkCategories(const std::string& label, const Book& book) {
        const auto& known = BookManager::categoryNames;
        for (const std::string& category : book.categoryArr) {
            if (std::find(known.begin(), known.end(), category) != known.end())
                continue;
            std::string names;
            for (std::string_view name : known)
                names += (names.empty() ? "" : ", ") + std::string(name);
            report(label + ": the category \"" + category + "\" is not one of " + names);
        }
    }

    void checkChapter(const std::string& label, const Book& book, int32_t chapter) {
        // Folder "abc" and chapter 3 give "books/abc/abc_3".
        const std::string path =
            "books/" + book.chapterFolderName + "/" + book.chapterFolderName + "_" + std::to_string(chapter);
        std::optional<std::string> text;
        // The look-up also keeps the text it loads, so the chapter is not loaded a second time for
        // measuring.
        if (!exists([&] { return (text = Resources::loadText(path)).has_value(); })) {
            report(label + ": chapter " + std::to_string(chapter) + " is missing (" + path + ")");
            return;
        }
        const int32_t length = utf16Length(*text);
        // Both limits are allowed lengths: 500 and 20000 pass, 499 and 20001 are reported. The
        // length is the one utf16Length gives, not the number of bytes.
        if (length < kShortestChapter || length > kLongestChapter)
            report(label + ": chapter " + std::to_string(chapter) + " has " + std::to_string(length) +
                   " characters, " +
                   (length < kShortestChapter ? "fewer than " + std::to_string(kShortestChapter)
                                              : "more than " + std::to_string(kLongestChapter)) +
                   " (" + path + ")");
    }

    void checkCover(const std::string& label, const Book& book) {
        std::shared_ptr<const Texture> cover;
        if (!exists([&] { return (cover = Resources::loadTexture(book.coverName)) != nullptr; })) {
            report(label + ": the cover " + book.coverName + " is missing");
            return;
        }
        // The size is the same for all covers, so it is looked up once and kept for the books that
        // follow.
        if (!m_hallCover) {
            std::string problem;
            m_hallCover = hallCoverSize(problem);
            if (!m_hallCover) {
                report(problem);
                // A stored zero size counts as looked up, so the problem is reported once instead
                // of for each book. No cover is smaller than zero, so the comparison below then
                // reports nothing.
                m_hallCover = CoverSize{};
            }
        }
        // One short side is enough: for a hall size of 300x400, a cover of 300x399 is reported and
        // one of 300x400 is not.
        if (cover->width() < m_hallCover->width || cover->height() < m_hallCover->height)
            report(label + ": the cover " + book.coverName + " is " + std::to_string(cover->width()) + "x" +
                   std::to_string(cover->height()) + ", smaller than the " +
                   std::to_string(m_hallCover->width) + "x" + std::to_string(m_hallCover->height) +
                   " the hall draws it at");
    }

    // Reads a catalogue resource with the app's reader; its error lines become problems.
    template <class Item>
    using Reader = std::vector<std::shared_ptr<Item>> (*)(std::optional<std::string_view>, std::string_view);

    template <class Item>
    std::vector<std::shared_ptr<Item>> read(Reader<Item> reader, std::string_view path,
                                            std::string_view marker) {
        // Has to be in place before the load, so that errors from the load and from the reader
        // both end up among the problems.
        LogCapture capture;
        const std::optional<std::string> text = Resources::loadText(path);
        if (text)
            reportInvalidUtf8(path, *text);
        auto rows = reader(text, path);
        for (const auto& line : capture.lines())
            if (line.level >= LogLevel::Error)
                report(line.text);
        // Asked only when the text was loaded, so that a missing file is not also reported as one
        // without rows. The marker serves just this message; the reader is not given it.
        if (text && rows.empty())
            report(std::string(path) + ": no rows between \"" + std::string(marker) + "\" and \"[end]\"");
        return rows;
    }

    // Runs a resource look-up whose own error line the problem line replaces.
    template <class Lookup>
    static bool exists(Lookup lookup) {
        // Stays alive until the look-up has returned, and its lines are never read. The caller has
        // to report the failure itself, or it would go unnoticed.
        LogCapture capture;
        return lookup();
    }

    std::vector<std::string> m_problems;
    // Looked up with the first cover; zero when the hall's template does not tell.
    std::optional<CoverSize> m_hallCover;
    size_t m_books = 0;
    size_t m_packs = 0;
};

int check(const Arguments& folders) {
    // All folders are tested before any is used: a single wrong one ends the command before the
    // checks start. The roots keep the order of the command line.
    std::vector<std::filesystem::path> roots;
    for (const std::string& folder : folders) {
        if (!std::filesystem::is_directory(folder)) {
            std::fprintf(stderr, "velnor-tool: %s is not a folder\n", folder.c_str());
            return 1;
        }
        roots.emplace_back(folder);
    }
    // Must come before the checks, since they load catalogues, chapters and covers through
    // Resources.
    Resources::setRoots(std::move(roots));
    Checker checker;
    checker.checkBooks();
    checker.checkPriceList();
    return checker.finish();
}

int run(const Arguments& arguments) {
    if (arguments.empty())
        return usageError(catalogueSubcommand, "catalogue needs one of books, recharge, check");
    const std::string& what = arguments[0];
    if (what == "check") {
        if (arguments.size() < 2)
            return usageError(catalogueSubcommand, "catalogue check needs an asset folder");
        return check(Arguments(arguments.begin() + 1, arguments.end()));
    }
    // Tested before the number of arguments, so that a mistyped command is named as unknown
    // instead of being told that it needs a FILE.
    if (what != "books" && what != "recharge")
        return usageError(catalogueSubcommand, "unknown catalogue command \"" + what + "\"");
    if (arguments.size() != 2)
        return usageError(catalogueSubcommand, "catalogue " + what + " needs exactly one FILE");
    if (what == "books")
        return printRows(arguments[1], BookManager::readBooks, bookJson);
    return printRows(arguments[1], PayManager::readShopItems, shopItemJson);
}

} // namespace

// The only way into this file from outside: run() lies in the unnamed namespace and is reached
// through the pointer stored here.
extern const Subcommand catalogueSubcommand = {
    "catalogue",
    "catalogue books FILE\n"
    "catalogue recharge FILE\n"
    "catalogue check ASSETS_DIR [MORE_ASSETS_DIRS...]",
    &run,
};
