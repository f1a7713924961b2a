#include "engine/text/FontLibrary.h"
#include "engine/text/TextLayout.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sched.h>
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
        // Whole passages are added until the text holds at least 5000 bytes, then the excess is
        // cut, so the text may end in mid-sentence. The passage is plain ASCII, which lets bytes
        // stand for characters in the counts below.
        while (text.size() < kCharacters)
            text += passage;
        text.resize(kCharacters);
        return text;
    }();
    return s_text;
}

// Argument 0: plain text; 1: book typesetting, as the reader sets chapters.
TextSettings chapterSettings(int64_t typesetting) {
    TextSettings settings;
    settings.typesetting = typesetting == 1 ? Typesetting::Book : Typesetting::Plain;
    settings.font = FontLibrary::instance().font("serif");
    settings.fontSize = kFontSize;
    settings.width = kWidth;
    settings.height = 1920;
    return settings;
}

// The text laid out again, as after a change of size or width: where it may
// break is known from the first layout.
void BM_TextLayout(benchmark::State& state) {
    const std::string& text = chapterText();
    const TextSettings settings = chapterSettings(state.range(0));
    TextLayout layout(text, settings);
    layout.layout(text, settings);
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

// A text laid out for the first time: where it may break by the Unicode
// rules found first. Two texts that differ in one character take turns.
// Argument 0 and 1: plain and book typesetting of plain prose, whose
// paragraphs take the shortcut past ICU's iterator; 2: book typesetting with
// a dash in every paragraph, all of it read by the iterator (on the shipped
// books about a sixth of the text is).
void BM_TextLayoutFirstTime(benchmark::State& state) {
    std::string text = chapterText();
    if (state.range(0) == 2)
        for (size_t at = text.find("she was"); at != std::string::npos; at = text.find("she was", at + 1))
            text.replace(at, 3, "--");
    std::string other = text;
    other[0] = 'S';
    const TextSettings settings = chapterSettings(state.range(0) == 0 ? 0 : 1);
    TextLayout layout(text, settings);
    bool turn = false;
    for (auto _ : state) {
        layout.layout(turn ? text : other, settings);
        turn = !turn;
        benchmark::DoNotOptimize(layout.preferredHeight());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// The limit: a greedy word wrap that only adds cached advances and kerning,
// counts lines and keeps nothing.
int bareGreedyWrap(const std::string& text, const SizedFont& font) {
    // `line` is the width of the words already placed with their spaces, `word` that of the word
    // still being read. Counting starts at 1, so an empty text has one line.
    int lines = 1;
    float line = 0;
    float word = 0;
    char32_t previous = 0;
    for (const char byte : text) {
        // Going through unsigned char keeps a byte of 0x80 or above from being sign-extended into
        // a huge code point.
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
            // A space does not wrap, even past the width: 995 plus a space of 15 leaves `line` at
            // 1010, and a letter after it then starts the new line.
            line += word + step;
            word = 0;
            continue;
        }
        word += step;
        // With `line` at 900 and `word` grown to 110, the sum of 1010 passes 1000 and the whole
        // word moves down, keeping its 110. With `line` at 0 the word alone is too wide, so it
        // breaks before the current character, whose step begins the new line.
        if (line + word > kWidth) {
            ++lines;
            if (line == 0)
                word = step;
            line = 0;
        }
    }
    return lines;
}

void BM_BareGreedyWrap(benchmark::State& state) {
    const std::string& text = chapterText();
    const SizedFont& font = FontLibrary::instance().font("serif")->atSize(kFontSize);
    int lines = bareGreedyWrap(text, font);
    for (auto _ : state) {
        lines = bareGreedyWrap(text, font);
        benchmark::DoNotOptimize(static_cast<float>(lines) * font.lineHeight());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["lines"] = lines;
}

// Both sides warm up first and measure over the same long stretch, five times.
void stableMeasurement(benchmark::internal::Benchmark* benchmark) {
    benchmark->MinWarmUpTime(0.2)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);
}
BENCHMARK(BM_TextLayout)->Arg(0)->Arg(1)->Apply(stableMeasurement);
BENCHMARK(BM_TextLayoutFirstTime)->Arg(0)->Arg(1)->Arg(2)->Apply(stableMeasurement);
BENCHMARK(BM_BareGreedyWrap)->Apply(stableMeasurement);

// The ratio: short batches of each side in turn, so that both run under the
// same load from the rest of the machine, which on a shared host changes from
// second to second and slows the short bare loop far more than the layout.
// Each side's figure is its fastest batch.
void BM_LayoutOverBare(benchmark::State& state) {
    constexpr int kBatch = 20;
    using Clock = std::chrono::steady_clock;
    const std::string& text = chapterText();
    const TextSettings settings = chapterSettings(state.range(0));
    const SizedFont& font = settings.font->atSize(kFontSize);
    TextLayout layout(text, settings);
    layout.layout(text, settings);
    int lines = bareGreedyWrap(text, font);
    double layoutBest = INFINITY;
    double bareBest = INFINITY;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            layout.layout(text, settings);
            benchmark::DoNotOptimize(layout.preferredHeight());
        }
        const auto middle = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            lines = bareGreedyWrap(text, font);
            benchmark::DoNotOptimize(static_cast<float>(lines) * font.lineHeight());
        }
        const auto end = Clock::now();
        layoutBest = std::min(layoutBest, std::chrono::duration<double, std::micro>(middle - start).count());
        bareBest = std::min(bareBest, std::chrono::duration<double, std::micro>(end - middle).count());
    }
    state.counters["layout_us"] = layoutBest / kBatch;
    state.counters["bare_us"] = bareBest / kBatch;
    state.counters["ratio"] = layoutBest / bareBest;
    state.counters["lines"] = lines;
}
BENCHMARK(BM_LayoutOverBare)->Arg(0)->Arg(1)->MinWarmUpTime(0.2)->MinTime(1.0)->Unit(benchmark::kMillisecond);

// Prints the usual table, then the layout's time over the bare loop's, for
// plain and for book text.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_name.function_name == "BM_LayoutOverBare" && !run.error_occurred)
                if (const auto ratio = run.counters.find("ratio"); ratio != run.counters.end())
                    m_ratios[run.run_name.args == "1" ? 1 : 0] = ratio->second.value;
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        const char* names[] = {"plain", "book"};
        for (int k = 0; k < 2; ++k)
            if (m_ratios[k] > 0)
                std::printf("%s layout / bare greedy wrap: %.2fx (target <= 3x)\n", names[k], m_ratios[k]);
    }

private:
    double m_ratios[2] = {};
};

} // namespace

int main(int argc, char** argv) {
    // One core for the whole run: a move between cores mid-measurement costs
    // the bare loop, which is short, far more than the layout.
    cpu_set_t one;
    // The set starts out uninitialised, so it must be cleared before the current core is added.
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    // Process id 0 means the calling thread. A failure is only reported, and the benchmarks then
    // run unpinned.
    if (sched_setaffinity(0, sizeof(one), &one) != 0)
        std::perror("sched_setaffinity");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
