// Rich text with many links or inline pictures, well formed or not, set and
// laid out as a screen shows it: the time per item must not grow with the
// number of items.
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/device/Screen.h"
#include "engine/res/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiNode.h"
#include "ui/widgets/RichText.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// Appends the item count times without a separator, so each item string ends with its own space; a
// count of zero gives empty text.
std::string repeated(const std::string& item, int64_t count) {
    std::string text;
    for (int64_t i = 0; i < count; ++i)
        text += item;
    return text;
}

// The shared body of the four benchmarks. A timed pass covers making the canvas and node, setting
// the text, a tick, reading the links, and the teardown with a second tick.
void setAndLayOut(benchmark::State& state, const std::string& item) {
    Resources::setRoots({VELNOR_SOURCE_ASSETS, VELNOR_BUILT_ASSETS});
    Screen::setSize(540, 960);
    Engine engine;
    // Built once outside the loop, so that joining up to 16000 items is not counted as text work.
    const std::string text = repeated(item, state.range(0));
    for (auto _ : state) {
        Canvas* canvas = Canvas::create();
        Node* node = UiNode::create("Text", canvas->node());
        node->getComponent<RectTransform>()->setSizeDelta({1000, 1000});
        auto* rich = node->addComponent<RichText>();
        rich->setFont("sans");
        rich->setFontSize(40);
        rich->setText(text);
        engine.tick(1.0 / 30);
        benchmark::DoNotOptimize(rich->links().size());
        // Each pass removes its own canvas before the next makes another, so that earlier texts do
        // not pile up and slow later passes.
        Node::destroy(canvas->node());
        engine.tick(1.0 / 30);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    // Complexity() fits its growth curve against this number, so it must be the item count and not
    // the text's length in bytes.
    state.SetComplexityN(state.range(0));
}

void BM_RichTextLinks(benchmark::State& state) {
    setAndLayOut(state, "a <src=`https://velnor.app>link</src> ");
}

void BM_RichTextPictures(benchmark::State& state) {
    setAndLayOut(state, "a <quad name=Atlas/atlas1:hall_ticket size=40 width=1 /> ");
}

// Markup that never closes: each opening must not look for the close again.
void BM_RichTextUnclosedLinks(benchmark::State& state) {
    setAndLayOut(state, "a <src=`https://velnor.app>link ");
}

// The tag ends in a bare ">" where the well-formed picture has "/>"; the rest of the item is the
// same.
void BM_RichTextMalformedPictures(benchmark::State& state) {
    setAndLayOut(state, "a <quad name=Atlas/atlas1:hall_ticket size=40 width=1 > ");
}

} // namespace

// Range adds both ends and the powers of the multiplier between them, so the counts are 250, 256,
// 1024, 4096 and 16000.
BENCHMARK(BM_RichTextLinks)
    ->RangeMultiplier(4)
    ->Range(250, 16000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichTextPictures)
    ->RangeMultiplier(4)
    ->Range(250, 16000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichTextUnclosedLinks)
    ->RangeMultiplier(4)
    ->Range(250, 16000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichTextMalformedPictures)
    ->RangeMultiplier(4)
    ->Range(250, 16000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
