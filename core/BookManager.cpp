/*
 * Turns the catalogue text into shared Book records and keeps them in one static list. readBooks
 * converts rows to records and returns them without touching that list. ReadBooksFromConfig loads
 * the resource, stores the result, removes books past the chapter limit and then fills in the
 * saved auto-unlock switches, so a caller of readBooks alone gets neither of the last two steps.
 */
#include "core/BookManager.h"

#include "core/CatalogueRows.h"
#include "engine/core/Log.h"
#include "engine/res/Resources.h"

#include <fmt/format.h>

namespace {

// Cut at every "#", empty pieces kept.
std::vector<std::string> categories(std::string_view text) {
    std::vector<std::string> names;
    size_t at = 0;
    for (size_t hash = text.find('#'); hash != std::string_view::npos; hash = text.find('#', at)) {
        names.emplace_back(text.substr(at, hash - at));
        at = hash + 1;
    }
    // The piece after the last "#" is added even when empty, so "A##B" gives "A", "" and "B", and
    // empty text gives one empty name.
    names.emplace_back(text.substr(at));
    return names;
}

} // namespace

std::vector<std::shared_ptr<Book>> BookManager::readBooks(std::optional<std::string_view> text,
                                                          std::string_view file) {
    std::vector<std::shared_ptr<Book>> read;
    // Fields 0 to 6 are read by position with no size check here, so a row must hold at least
    // seven.
    for (const CTools::Row& row : readCatalogueRows(text, "[books]", file)) {
        auto book = std::make_shared<Book>();
        book->id = CTools::str2int(row[0]);
        book->name = row[1];
        book->coverName = "cover/" + row[2];
        book->desc = CTools::strNull(row[3]);
        book->maxChapter = CTools::str2int(row[4]);
        book->chapterFolderName = row[5];
        book->categoryArr = categories(row[6]);
        read.push_back(std::move(book));
    }
    return read;
}

void BookManager::ReadBooksFromConfig(const SavedSwitch& savedAutoUnlock) {
    const std::optional<std::string> text = Resources::loadText(configPath);
    Debug::Log("content=" + text.value_or(""));
    books = readBooks(text, configPath);
    // The reader makes a record for every chapter; velnor-tool catalogue check reports the same rows.
    std::erase_if(books, [](const std::shared_ptr<Book>& book) {
        // The limit itself is allowed: 100000 chapters stay, 100001 are left out.
        if (book->maxChapter <= Book::chapterCountLimit)
            return false;
        Debug::LogError(fmt::format("{}: book {} left out, its chapter count {} is past the limit of {}",
                                    configPath, book->id, book->maxChapter, Book::chapterCountLimit));
        return true;
    });
    // Runs after the removal, so the saved switch is asked for only for books that stay in the
    // list.
    for (const auto& book : books) {
        book->autoUnlock = savedAutoUnlock(book->id) == 1;
        Debug::Log("book.id=" + std::to_string(book->id));
        Debug::Log("book.name=" + book->name);
        Debug::Log("book.maxChapter=" + std::to_string(book->maxChapter));
        Debug::Log(std::string("book.autoUnlock=") + (book->autoUnlock ? "True" : "False"));
    }
}
