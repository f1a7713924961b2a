#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct _HyphenDict;

// Where English words may be hyphenated, from the TeX patterns of the
// system's hyphenation dictionary. A word is a run of ASCII letters; at least
// two letters stay before a hyphen and three after it, and words shorter
// than five letters or longer than 63 are not hyphenated. Answers are kept
// per word, as a book repeats its words. Main thread only, like the fonts.
class Hyphenator {
public:
    static constexpr int kMinBefore = 2;
    static constexpr int kMinAfter = 3;
    static constexpr int kMinWord = 5;
    static constexpr int kMaxWord = 63;

    static Hyphenator& instance();
    static std::filesystem::path standardDictionary();

    // Loads the dictionary on first use; a missing or unreadable file gives
    // one error line and no hyphenation.
    explicit Hyphenator(std::filesystem::path dictionary);
    ~Hyphenator();
    Hyphenator(const Hyphenator&) = delete;
    Hyphenator& operator=(const Hyphenator&) = delete;

    // Bit k set: the word may be hyphenated before its letter k.
    uint64_t points(std::string_view word);

private:
    bool load();

    std::filesystem::path m_file;
    _HyphenDict* m_dict = nullptr;
    bool m_tried = false;
    std::unordered_map<std::string, uint64_t> m_cache;
    std::string m_lower;
};
