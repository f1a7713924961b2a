/*
 * Finds hyphenation points by lowercasing a word, looking it up in a cache and, on a miss, running
 * the dictionary's patterns over it. The dictionary is loaded by the first word of suitable
 * length, not by the constructor. Each answer is a 64-bit mask, which the word length limit keeps
 * in range.
 */
#include "engine/text/Hyphenator.h"

#include "engine/core/Log.h"

#include <cctype>
#include <cstdlib>
#include <hyphen.h>
#include <vector>

Hyphenator& Hyphenator::instance() {
    static Hyphenator s_the(standardDictionary());
    return s_the;
}

std::filesystem::path Hyphenator::standardDictionary() {
    return "/usr/share/hyphen/hyph_en_US.dic";
}

Hyphenator::Hyphenator(std::filesystem::path dictionary)
    : m_file(std::move(dictionary)) {}

Hyphenator::~Hyphenator() {
    if (m_dict)
        hnj_hyphen_free(m_dict);
}

bool Hyphenator::load() {
    if (!m_tried) {
        // Set before loading, so a failure is logged once and not for each word.
        m_tried = true;
        m_dict = hnj_hyphen_load(m_file.c_str());
        if (!m_dict)
            Debug::LogError("Hyphenator: cannot read the hyphenation dictionary " + m_file.string() +
                            "; text is not hyphenated");
    }
    return m_dict != nullptr;
}

uint64_t Hyphenator::points(std::string_view word) {
    const int length = static_cast<int>(word.size());
    if (length < kMinWord || length > kMaxWord || !load())
        return 0;
    m_lower.assign(word);
    for (char& c : m_lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (auto found = m_cache.find(m_lower); found != m_cache.end())
        return found->second;

    // The dictionary marks an odd number after letter k where a hyphen may
    // follow it.
    std::vector<char> marks(static_cast<size_t>(length) + 5, 0);
    char** rep = nullptr;
    int* pos = nullptr;
    int* cut = nullptr;
    uint64_t bits = 0;
    if (hnj_hyphen_hyphenate2(m_dict, m_lower.data(), length, marks.data(), nullptr, &rep, &pos, &cut) == 0) {
        // In "hyphen" k runs from 2 to 3; an odd mark at index 1, after the "y", sets bit 2.
        for (int k = kMinBefore; k <= length - kMinAfter; ++k)
            if (marks[static_cast<size_t>(k - 1)] & 1)
                bits |= uint64_t{1} << k;
    }
    // These arrays are allocated only when the patterns include spelling changes, and the caller
    // must free them.
    if (rep) {
        for (int k = 0; k < length; ++k)
            std::free(rep[k]);
        std::free(rep);
        std::free(pos);
        std::free(cut);
    }
    m_cache.emplace(m_lower, bits);
    return bits;
}
