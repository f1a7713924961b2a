#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A text as a synthesizer that counts characters (code points) from 1 is
// given it, with the way back to UTF-16 offsets of the original text.
// Typographic quotes and dashes become the ASCII punctuation every voice reads
// as such: quotes and apostrophes ' and ", a dash a clause break ", ", a
// hyphen or a dash between digits "-"; an ellipsis "...". Bytes that are not
// UTF-8 are spoken as a blank.
class SpeechText {
public:
    explicit SpeechText(std::string_view original);

    const std::string& synthText() const { return m_synth; }
    uint32_t originalLength() const { return m_offsets.back(); }

    struct Range {
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    // The original range of `length` code points from the 1-based `position`
    // of the synthesizer's text. Out-of-range positions are clamped to the text.
    Range toOriginal(int position, int length) const;

private:
    std::string m_synth;
    // For each code point of the synthesizer's text, the UTF-16 offset of the
    // original character it stands for; one more entry for the end.
    std::vector<uint32_t> m_offsets;
};
