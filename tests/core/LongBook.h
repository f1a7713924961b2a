#pragma once

#include "tests/engine/device/TempFolder.h"

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

// Long books for tests and benchmarks, made on the spot so that none ships
// with the app: prose of a given length in paragraphs, and whole books
// written into an asset folder as the catalogue expects them.

// `characters` of English-looking prose (ASCII, so bytes and characters
// agree), sentences in paragraphs separated by blank lines; the same seed
// gives the same text.
inline std::string longProse(size_t characters, uint32_t seed) {
    static const char* const words[] = {
        "the",    "lamp",  "river", "ferry", "letters", "under",   "quietly", "and",  "she",    "never",
        "across", "night", "said",  "town",  "ledger",  "waiting", "harbour", "they", "bridge", "of",
        "to",     "train", "north", "crown", "bakery",  "held",    "before",  "was",  "home",   "again"};
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> pick(0, std::size(words) - 1);
    std::uniform_int_distribution<int> sentenceLength(5, 16);
    std::uniform_int_distribution<int> paragraphLength(2, 6);
    std::string text;
    while (text.size() < characters) {
        for (int sentence = paragraphLength(random); sentence > 0; --sentence) {
            const int count = sentenceLength(random);
            for (int i = 0; i < count; ++i) {
                std::string word = words[pick(random)];
                if (i == 0)
                    word[0] = static_cast<char>(word[0] - 'a' + 'A');
                text += word;
                text += i + 1 == count ? (sentence > 1 ? ". " : ".") : " ";
            }
        }
        text += "\n\n";
    }
    text.resize(characters);
    return text;
}

struct LongBook {
    int32_t id = 1;
    std::string name = "A Long Serial";
    std::string folder = "longserial";
    std::string cover = "longserial";
    int32_t chapters = 40;
    size_t charactersPerChapter = 5000;
};

// Writes the books' catalogue rows to ASSETS/config/books.txt and their
// chapters to ASSETS/books/FOLDER/FOLDER_N.txt.
inline void writeLongBooks(const std::filesystem::path& assets, const std::vector<LongBook>& books) {
    std::filesystem::create_directories(assets / "config");
    std::string catalogue = "[books]\n";
    for (const LongBook& book : books) {
        catalogue += std::to_string(book.id) + "\t" + book.name + "\t" + book.cover + "\tA long serial.\t" +
                     std::to_string(book.chapters) + "\t" + book.folder + "\tDrama\n";
        std::filesystem::create_directories(assets / "books" / book.folder);
        for (int32_t chapter = 1; chapter <= book.chapters; ++chapter)
            writeBytes(assets / "books" / book.folder /
                           (book.folder + "_" + std::to_string(chapter) + ".txt"),
                       longProse(book.charactersPerChapter, uint32_t(book.id * 1000 + chapter)));
    }
    writeBytes(assets / "config/books.txt", catalogue + "[end]\n");
}
