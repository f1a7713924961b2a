#pragma once

#include "core/Book.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// The book catalogue "config/books", read once at start-up.
class BookManager {
public:
    static inline std::vector<std::shared_ptr<Book>> books;

    // A book's saved auto-unlock value (1 is on) by book id.
    using SavedSwitch = std::function<int32_t(int32_t bookId)>;

    // Reads the catalogue resource into `books`, each book with its saved
    // auto-unlock switch.
    static void ReadBooksFromConfig(const SavedSwitch& savedAutoUnlock);

    // The books of a catalogue text, in file order. `file` names the text in error lines.
    static std::vector<std::shared_ptr<Book>> readBooks(std::optional<std::string_view> text,
                                                        std::string_view file);

    static constexpr std::string_view configPath = "config/books";
    // The categories a book may be filed under. The hall shows whatever a row names; the
    // catalogue check refuses any other.
    static constexpr std::array<std::string_view, 6> categoryNames = {"Fantasy", "Mystery", "Romance",
                                                                      "Drama",   "Sci-Fi",  "Adventure"};
};
