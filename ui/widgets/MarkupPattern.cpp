#include "ui/widgets/MarkupPattern.h"

#include "engine/core/Log.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <string>

struct MarkupPattern::Compiled {
    pcre2_code* code = nullptr;
    pcre2_match_data* matchData = nullptr;
};

MarkupPattern::MarkupPattern(const char* pattern)
    : m_compiled(std::make_unique<Compiled>()) {
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    m_compiled->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                                     PCRE2_DOTALL, &error, &errorOffset, nullptr);
    if (!m_compiled->code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        Debug::LogError(std::string("Pattern ") + pattern + " does not compile at " +
                        std::to_string(errorOffset) + ": " + reinterpret_cast<const char*>(message));
        return;
    }
    m_compiled->matchData = pcre2_match_data_create_from_pattern(m_compiled->code, nullptr);
}

MarkupPattern::~MarkupPattern() {
    pcre2_match_data_free(m_compiled->matchData);
    pcre2_code_free(m_compiled->code);
}

void MarkupPattern::forEachMatch(std::string_view text,
                                 const std::function<void(const Match&)>& visit) const {
    if (!m_compiled->code)
        return;
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    size_t offset = 0;
    Match match;
    while (offset <= text.size()) {
        const int groups =
            pcre2_match(m_compiled->code, subject, text.size(), offset, 0, m_compiled->matchData, nullptr);
        if (groups <= 0)
            return;
        const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(m_compiled->matchData);
        match.groups.clear();
        for (int i = 0; i < groups; ++i)
            match.groups.push_back({vector[2 * i], vector[2 * i + 1]});
        // The patterns here never match empty text; step on all the same, should one.
        offset = vector[1] > vector[0] ? vector[1] : vector[1] + 1;
        visit(match);
    }
}
