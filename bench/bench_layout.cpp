// Layout of a long book: 1,000 chapter rows of 5,000 characters, each row a
// vertical group with a size fitter over a title and the chapter text, under
// a content column with a group and a fitter, as the reader builds it. The
// rebuild is measured beside the bare cost of measuring the same texts once
// with TextLayout, which is the least any layout can spend. Also: the layout
// work of a frame in which nothing changed, and of one in which the list
// scrolled.

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/device/Screen.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiNode.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 1000;
constexpr size_t kCharacters = 5000;
constexpr int kFontSize = 52;
constexpr float kPadding = 40;
constexpr float kTextWidth = Canvas::designWidth - 2 * kPadding;

std::string prose(size_t length, uint32_t seed) {
    static const char* const words[] = {
        "the",      "lamps",      "along",  "quay",    "were",  "lit",    "one",   "by",    "and",
        "ferryman", "waited",     "with",   "his",     "hat",   "in",     "hands", "while", "last",
        "of",       "passengers", "argued", "about",   "fare",  "river",  "ran",   "brown", "loud",
        "under",    "bridge",     "Mara",   "counted", "again", "quietly"};
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> pick(0, std::size(words) - 1);
    std::uniform_int_distribution<int> sentence(6, 16);
    std::string text;
    while (text.size() < length) {
        const int count = sentence(random);
        for (int i = 0; i < count; ++i) {
            text += words[pick(random)];
            text += i + 1 == count ? ". " : " ";
        }
    }
    text.resize(length);
    return text;
}

const std::vector<std::string>& chapters() {
    static const std::vector<std::string> s_chapters = [] {
        std::vector<std::string> texts;
        for (uint32_t row = 0; row < kRows; ++row)
            texts.push_back(prose(kCharacters, 1000 + row));
        return texts;
    }();
    return s_chapters;
}

Text* addText(Node* parent, const char* name, const std::string& content) {
    Text* text = UiNode::create(name, parent)->addComponent<Text>();
    text->setFont("serif");
    text->setFontSize(kFontSize);
    text->setText(content);
    return text;
}

// The reader's column: rows stack under the content's top edge.
struct Book {
    Engine engine;
    RectTransform* content = nullptr;

    Book() {
        Screen::setSize(1080, 1920);
        Canvas* canvas = Canvas::create();
        content = RectTransform::of(UiNode::create("content", canvas->node()));
        content->setAnchors({0, 1}, {1, 1});
        content->setPivot({0.5f, 1});
        content->setSizeDelta({0, 0});
        auto* group = content->node()->addComponent<VerticalLayoutGroup>();
        group->setChildForceExpandHeight(false);
        content->node()->addComponent<ContentSizeFitter>()->setVerticalFit(FitMode::PreferredSize);
        for (int i = 0; i < kRows; ++i) {
            Node* row = UiNode::create("row", content->node());
            auto* rowGroup = row->addComponent<VerticalLayoutGroup>();
            rowGroup->setPadding({kPadding, kPadding, kPadding, kPadding});
            rowGroup->setSpacing(20);
            rowGroup->setChildForceExpandHeight(false);
            row->addComponent<ContentSizeFitter>()->setVerticalFit(FitMode::PreferredSize);
            addText(row, "title", "Chapter " + std::to_string(i + 1));
            addText(row, "content", chapters()[static_cast<size_t>(i)]);
        }
    }
};

void BM_LayOutLongBook(benchmark::State& state) {
    chapters();
    float height = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto book = std::make_unique<Book>();
        state.ResumeTiming();
        LayoutRebuilder::forceRebuild(book->content);
        height = book->content->size().y;
        state.PauseTiming();
        book.reset();
        state.ResumeTiming();
    }
    state.counters["content_height"] = height;
}
BENCHMARK(BM_LayOutLongBook)->Unit(benchmark::kMillisecond)->Iterations(5);

// The reference: each chapter text measured once at the row's text width.
void BM_MeasureLongBookTextsOnce(benchmark::State& state) {
    TextSettings settings;
    settings.font = FontLibrary::instance().font("serif");
    settings.fontSize = kFontSize;
    settings.width = kTextWidth;
    TextLayout layout;
    for (auto _ : state) {
        float height = 0;
        for (const std::string& text : chapters()) {
            layout.layout(text, settings);
            height += layout.preferredHeight();
        }
        benchmark::DoNotOptimize(height);
    }
}
BENCHMARK(BM_MeasureLongBookTextsOnce)->Unit(benchmark::kMillisecond)->Iterations(5);

// The layout phase of frames after the book was laid out.
void BM_LayoutOfAFrame(benchmark::State& state) {
    const bool scrolling = state.range(0) != 0;
    Book book;
    book.engine.tick(1.0 / 30);
    float y = 0;
    for (auto _ : state) {
        if (scrolling)
            book.content->setAnchoredPosition({0, y += 10});
        LayoutRebuilder::rebuildPending();
    }
    state.SetLabel(scrolling ? "the list scrolled" : "nothing changed");
}
BENCHMARK(BM_LayoutOfAFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
