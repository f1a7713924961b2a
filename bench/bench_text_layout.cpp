#include "engine/text/FontLibrary.h"
#include "engine/text/TextLayout.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kFontSize = 52;
constexpr float kWidth = 1000;
constexpr size_t kCharacters = 5000;

const std::string& chapterText() {
    static const std::string s_text = [] {
        const std::string passage =
            "The rain had not stopped since morning. Anna stood at the window of the little shop and "
            "watched the carts go by, their wheels throwing water over the stones. \"You will catch cold,\" "
            "said her aunt, without looking up from the ledger. \"Tomorrow we open early; the Vance boys are "
            "coming for their parcels, and I want everything wrapped before they arrive.\" Anna nodded, "
            "though she was thinking of the letter folded in her apron pocket, the one with the blue seal "
            "that she had not yet dared to open.\n";
        std::string text;
        while (text.size() < kCharacters)
            text += passage;
        text.resize(kCharacters);
        return text;
    }();
    return s_text;
}

TextSettings chapterSettings() {
    TextSettings settings;
    settings.font = FontLibrary::instance().font("serif");
    settings.fontSize = kFontSize;
    settings.width = kWidth;
    settings.height = 1920;
    return settings;
}

void BM_TextLayout(benchmark::State& state) {
    const std::string& text = chapterText();
    const TextSettings settings = chapterSettings();
    TextLayout layout(text, settings);
    for (auto _ : state) {
        layout.layout(text, settings);
        benchmark::DoNotOptimize(layout.preferredHeight());
        benchmark::DoNotOptimize(layout.visibleCharacterCount());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["lines"] = static_cast<double>(layout.lines().size());
    state.counters["bytes_per_char"] =
        static_cast<double>(layout.memoryBytes()) / static_cast<double>(layout.characterCount());
}
BENCHMARK(BM_TextLayout);

// The limit: a greedy word wrap that only adds cached advances and kerning,
// counts lines and keeps nothing.
void BM_BareGreedyWrap(benchmark::State& state) {
    const std::string& text = chapterText();
    const SizedFont& font = FontLibrary::instance().font("serif")->atSize(kFontSize);
    int lines = 0;
    for (auto _ : state) {
        lines = 1;
        float line = 0;
        float word = 0;
        char32_t previous = 0;
        for (const char byte : text) {
            const auto c = static_cast<char32_t>(static_cast<unsigned char>(byte));
            if (c == '\n') {
                ++lines;
                line = word = 0;
                previous = 0;
                continue;
            }
            const float step = font.kerning(previous, c) + font.advance(c);
            previous = c;
            if (c == ' ') {
                line += word + step;
                word = 0;
                continue;
            }
            word += step;
            if (line + word > kWidth) {
                ++lines;
                if (line == 0)
                    word = step;
                line = 0;
            }
        }
        benchmark::DoNotOptimize(static_cast<float>(lines) * font.lineHeight());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["lines"] = lines;
}
BENCHMARK(BM_BareGreedyWrap);

// Prints the usual table, then the layout's time over the bare loop's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto layout = m_times.find("BM_TextLayout");
        const auto bare = m_times.find("BM_BareGreedyWrap");
        if (layout != m_times.end() && bare != m_times.end())
            std::printf("layout / bare greedy wrap: %.2fx (target <= 3x)\n", layout->second / bare->second);
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
