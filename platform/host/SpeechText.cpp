#include "platform/host/SpeechText.h"

#include "engine/text/Utf16.h"

#include <algorithm>

namespace {

struct Decoded {
    char32_t code;
    std::string_view bytes;
};

std::vector<Decoded> decode(std::string_view text) {
    std::vector<Decoded> out;
    for (size_t i = 0; i < text.size();) {
        const DecodedChar decoded = decodeUtf8(text, i);
        out.push_back({decoded.codepoint, text.substr(i, static_cast<size_t>(decoded.bytes))});
        i += static_cast<size_t>(decoded.bytes);
    }
    return out;
}

bool isDigit(const std::vector<Decoded>& text, size_t index) {
    return index < text.size() && text[index].code >= U'0' && text[index].code <= U'9';
}

// What the synthesizer reads for the character at `index`, or empty to keep it.
std::string_view spoken(const std::vector<Decoded>& text, size_t index) {
    switch (text[index].code) {
    case U'\uFFFD': // what a byte that is not UTF-8 decodes as
        return " ";
    case U'\u2018': // left and right single quotes, low and reversed ones, prime
    case U'\u2019':
    case U'\u201A':
    case U'\u201B':
    case U'\u2032':
    case U'\u2039': // single angle quotes
    case U'\u203A':
        return "'";
    case U'\u201C': // double quotes of every kind, double prime
    case U'\u201D':
    case U'\u201E':
    case U'\u201F':
    case U'\u2033':
    case U'\u00AB':
    case U'\u00BB':
        return "\"";
    case U'\u2010': // hyphen, non-breaking hyphen
    case U'\u2011':
        return "-";
    case U'\u2012': // figure dash, en dash: a range between digits, else a break
    case U'\u2013':
        return index > 0 && isDigit(text, index - 1) && isDigit(text, index + 1) ? "-" : ", ";
    case U'\u2014': // em dash, horizontal bar, two- and three-em dashes
    case U'\u2015':
    case U'\u2E3A':
    case U'\u2E3B':
        return ", ";
    case U'\u2026':
        return "...";
    default:
        return "";
    }
}

// Code points of UTF-8 that the text itself holds (the replacements are ASCII).
size_t codePoints(std::string_view bytes) {
    return static_cast<size_t>(std::count_if(bytes.begin(), bytes.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }));
}

} // namespace

SpeechText::SpeechText(std::string_view original) {
    const std::vector<Decoded> text = decode(original);
    m_synth.reserve(original.size());
    m_offsets.reserve(text.size() + 1);
    uint32_t offset = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const std::string_view replacement = spoken(text, i);
        const std::string_view emitted = replacement.empty() ? text[i].bytes : replacement;
        m_synth += emitted;
        m_offsets.insert(m_offsets.end(), codePoints(emitted), offset);
        offset += static_cast<uint32_t>(utf16Units(text[i].code));
    }
    m_offsets.push_back(offset);
}

SpeechText::Range SpeechText::toOriginal(int position, int length) const {
    const size_t last = m_offsets.size() - 1;
    const size_t begin = std::clamp<size_t>(position > 0 ? static_cast<size_t>(position - 1) : 0, 0, last);
    const size_t end = std::clamp<size_t>(begin + static_cast<size_t>(std::max(length, 0)), begin, last);
    uint32_t endOffset = m_offsets[end];
    // A word's last code point may be one of several standing for one character.
    if (end > begin && end < last && m_offsets[end] == m_offsets[end - 1])
        endOffset = *std::upper_bound(m_offsets.begin() + static_cast<std::ptrdiff_t>(end), m_offsets.end(),
                                      m_offsets[end]);
    return {m_offsets[begin], endOffset - m_offsets[begin]};
}
