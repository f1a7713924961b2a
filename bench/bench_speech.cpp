// Speech synthesis on the desktop, measured against playback:
//   BM_SynthesizeChapter  one chapter, paragraph by paragraph as the reader hands them over, on
//                         one core: how many times faster than it is heard ("x_realtime"), and
//                         the slowest first sentence of a paragraph against its own duration
//                         ("first_sentence_ahead_x": above 1, the synthesis is a sentence ahead
//                         before that sentence has been heard);
//   BM_ChapterGap         the silence heard between a chapter's last paragraph and the next
//                         chapter's title ("gap_s"), the voice's paragraph pause included.
#include "platform/host/EspeakSynthesizer.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> paragraphs(const std::string& file) {
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::string> out;
    std::string text = all.str();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\n\n", start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

std::string chapterFile(int chapter) {
    return std::string(VELNOR_SOURCE_ASSETS) + "/books/emberfall/emberfall_" + std::to_string(chapter) +
           ".txt";
}

using Clock = std::chrono::steady_clock;

void BM_SynthesizeChapter(benchmark::State& state) {
    EspeakSynthesizer* synthesizer = EspeakSynthesizer::open();
    if (!synthesizer) {
        state.SkipWithError("no synthesizer");
        return;
    }
    const std::vector<std::string> chapter = paragraphs(chapterFile(1));
    double audio = 0.0;
    double wall = 0.0;
    double worstAhead = 1e9;
    for (auto _ : state) {
        for (const std::string& paragraph : chapter) {
            uint64_t samples = 0;
            int sentences = 0;
            double firstSentenceWall = -1.0;
            uint64_t firstSentenceSamples = 0;
            const auto start = Clock::now();
            synthesizer->synthesize(
                paragraph, synthesizer->defaultVoice(), 1.0f,
                [&](std::span<const int16_t> audioPiece, std::span<const EspeakSynthesizer::Event> events) {
                    for (const auto& event : events) {
                        if (event.kind == SpeechMarkKind::Sentence && ++sentences == 2) {
                            firstSentenceWall = std::chrono::duration<double>(Clock::now() - start).count();
                            firstSentenceSamples = event.sample;
                        }
                    }
                    samples += audioPiece.size();
                    return true;
                });
            const double paragraphWall = std::chrono::duration<double>(Clock::now() - start).count();
            if (firstSentenceWall < 0) {
                firstSentenceWall = paragraphWall;
                firstSentenceSamples = samples;
            }
            worstAhead =
                std::min(worstAhead, static_cast<double>(firstSentenceSamples) / synthesizer->sampleRate() /
                                         std::max(firstSentenceWall, 1e-9));
            audio += static_cast<double>(samples) / synthesizer->sampleRate();
            wall += paragraphWall;
        }
    }
    state.counters["x_realtime"] = audio / wall;
    state.counters["first_sentence_ahead_x"] = worstAhead;
    state.counters["audio_s_per_chapter"] = audio / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SynthesizeChapter)->Unit(benchmark::kMillisecond);

// Samples below this are silence to the ear (about -50 dBFS), as the synthesizer counts them.
constexpr int silence = 100;

void BM_ChapterGap(benchmark::State& state) {
    EspeakSynthesizer* synthesizer = EspeakSynthesizer::open();
    if (!synthesizer) {
        state.SkipWithError("no synthesizer");
        return;
    }
    const std::string last = paragraphs(chapterFile(1)).back();
    const std::string title = "Chapter 2";
    const auto audioOf = [&](const std::string& text) {
        std::vector<int16_t> out;
        synthesizer->synthesize(
            text, synthesizer->defaultVoice(), 1.0f,
            [&](std::span<const int16_t> piece, std::span<const EspeakSynthesizer::Event>) {
                out.insert(out.end(), piece.begin(), piece.end());
                return true;
            });
        return out;
    };
    double gap = 0.0;
    for (auto _ : state) {
        const std::vector<int16_t> end = audioOf(last);
        const std::vector<int16_t> next = audioOf(title);
        size_t trailing = 0;
        while (trailing < end.size() && std::abs(end[end.size() - 1 - trailing]) < silence)
            ++trailing;
        size_t leading = 0;
        while (leading < next.size() && std::abs(next[leading]) < silence)
            ++leading;
        gap = static_cast<double>(trailing + leading) / synthesizer->sampleRate();
    }
    state.counters["gap_s"] = gap;
}
BENCHMARK(BM_ChapterGap)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
