// The reader on a long book: a generated book of 1,000 chapters of 5,000
// characters (VELNOR_READER_CHAPTERS chapters when set), written by this
// program into a temporary asset folder. Opening
// it from the hall's play button, timed from the tap to the first frame drawn
// after the reader's set-up, with the resident memory while it is open; a
// scrolled frame while reading it (the tracked chapter unchanged), the app's
// and the layout's work before drawing; and a font-size change keeping the
// place, from the tap to the first frame at the new size. Each with a fresh
// save and with every chapter paid for. Beside the open, its reference: the
// whole text wrapped by the barest FreeType program.
#include "core/Book.h"
#include "core/BookManager.h"
#include "core/ChapterKit.h"
#include "core/CoverKit.h"
#include "core/GameData.h"
#include "core/IGlobal.h"
#include "economy/LocalSaveManager.h"
#include "economy/ReadingSession.h"
#include "economy/ThemeManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/Preferences.h"
#include "engine/device/Screen.h"
#include "engine/render/SdlRenderer.h"
#include "engine/res/Resources.h"
#include "engine/text/FontLibrary.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "screens/UIRead.h"
#include "ui/framework/UIManager.h"
#include "ui/framework/UIPrefabDic.h"
#include "ui/framework/UIRoot.h"

#include <array>
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <valgrind/callgrind.h>

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
const int kChapters = [] {
    const char* chapters = std::getenv("VELNOR_READER_CHAPTERS");
    return chapters && std::atoi(chapters) > 0 ? std::atoi(chapters) : 1000;
}();
constexpr size_t kChapterLength = 5000;
constexpr double kFrame = 1.0 / 30;

std::string chapterText(int id) {
    std::string text;
    const std::string sentence = "In chapter " + std::to_string(id) +
                                 " the lantern turned slowly over the harbour while the town slept. ";
    for (int sentences = 1; text.size() < kChapterLength; ++sentences)
        text += sentences % 8 == 0 ? sentence + "\n\n" : sentence;
    text.resize(kChapterLength);
    return text;
}

double residentMegabytes() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Bytes allocated and not yet freed: unlike the resident memory, it is not
// hidden by pages that earlier work freed and this work reuses.
double heapMegabytes() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The app as start-up leaves it, on a 1080 x 1920 screen: the window system,
// the sprite atlas, an empty save, and the hall showing the long book.
class App {
public:
    App() {
        char pattern[] = "/tmp/velnor-bench-XXXXXX";
        m_folder = ::mkdtemp(pattern);
        const std::filesystem::path books = m_folder / "books" / "long";
        std::filesystem::create_directories(books);
        for (int i = 1; i <= kChapters; ++i)
            std::ofstream(books / ("long_" + std::to_string(i) + ".txt")) << chapterText(i);
        std::vector<std::filesystem::path> roots{m_folder, VELNOR_SOURCE_ASSETS, VELNOR_BUILT_ASSETS};
        Resources::setRoots(roots);
        EngineLog::setFilter(LogFilter::ErrorsOnly);
        auto store = Preferences::open(m_folder / "preferences.json");
        m_preferences = std::make_unique<Preferences>(std::move(store.value()));
        Preferences::setCurrent(m_preferences.get());
        LocalSaveManager::loadLocalSave();
        IGlobal::uuid = "bench";
        Screen::setSize(kWidth, kHeight);
        renderer = std::move(SdlRenderer::createHeadless(kWidth, kHeight).value());
        UIPrefabDic::Init();
        UIRoot::Init();
        GameData::Init();
        book = std::make_shared<Book>();
        book->id = 1;
        book->name = "A Long Book";
        book->coverName = "cover/saltmere";
        book->maxChapter = kChapters;
        book->chapterFolderName = "long";
        BookManager::books = {book};
        UIManager::OpenUI("UIHall");
        tick();
        tick();
        renderer->render(engine);
    }
    ~App() {
        Preferences::setCurrent(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    void tick() { engine.tick(kFrame); }
    // Presses the node, runs a frame, and releases it: the next tick clicks.
    void tap(const Node* node) {
        const RectTransform* rect = RectTransform::of(node);
        const Vec2 pixel = Canvas::of(node)->canvasToScreen(rect->worldRect().center());
        EventSystem::pointerDown(0, pixel.x, pixel.y);
        tick();
        EventSystem::pointerUp(0, pixel.x, pixel.y);
    }
    void tapPlay() { tap(book->coverKitInHall->btn_play.get()); }
    UIRead* reader() { return UIManager::GetWindow<UIRead>(); }
    ReadingSession& session() { return *reader()->session().lock(); }
    int trackedId() {
        const auto& chapter = session().trackedChapter();
        return chapter ? chapter->id : 0;
    }
    void closeReader() {
        UIManager::CloseUI<UIRead>();
        tick();
    }

    Engine engine;
    std::unique_ptr<SdlRenderer> renderer;
    std::shared_ptr<Book> book;

private:
    std::filesystem::path m_folder;
    std::unique_ptr<Preferences> m_preferences;
};

App& app() {
    static App instance;
    return instance;
}

// Argument 0: a fresh save, every chapter from 4 on a locked preview; 1: every
// chapter paid for, all 5,000,000 characters laid out. The benchmarks run in
// the order they are registered: both with locked previews, then both paid.
// Returns false once chapters are paid for and a fresh save was asked for.
bool prepareSave(App& a, int64_t paid) {
    static bool unlocked = false;
    if (paid == 1 && !unlocked) {
        const LocalSaveManager::WriteBatch oneWrite;
        for (int id = 4; id <= kChapters; ++id)
            LocalSaveManager::saveBookIntArrValue(a.book->id, "unlock", id);
    }
    unlocked = unlocked || paid == 1;
    return paid == 1 || !unlocked;
}

// From the release of the tap to the first frame drawn after the reader's
// first-frame set-up: the tick that opens it, the tick that sets it up, and
// drawing.
void BM_OpenLongBookFromTheHall(benchmark::State& state) {
    App& a = app();
    if (!prepareSave(a, state.range(0))) {
        state.SkipWithError("the save already pays for every chapter");
        return;
    }
    double resident = 0;
    double heap = 0;
    const double hallHeap = heapMegabytes();
    for (auto _ : state) {
        state.PauseTiming();
        a.tapPlay();
        state.ResumeTiming();
        // Under callgrind started with --collect-atstart=no, only the opens are counted.
        CALLGRIND_TOGGLE_COLLECT;
        a.tick();
        a.tick();
        benchmark::DoNotOptimize(a.renderer->render(a.engine));
        CALLGRIND_TOGGLE_COLLECT;
        state.PauseTiming();
        if (!a.reader() || a.session().rowChapters().size() != size_t(kChapters))
            state.SkipWithError("the reader did not open the book");
        resident = residentMegabytes();
        heap = heapMegabytes() - hallHeap;
        a.closeReader();
        state.ResumeTiming();
    }
    state.counters["resident_MB"] = resident;
    state.counters["heap_growth_MB"] = heap;
}

// A frame in which the text moved by a few units while the tracked chapter
// stays the same: tracking, the scroll view and layout, without drawing.
void BM_ScrollFrameWhileReading(benchmark::State& state) {
    App& a = app();
    if (!prepareSave(a, state.range(0))) {
        state.SkipWithError("the save already pays for every chapter");
        return;
    }
    a.tapPlay();
    for (int i = 0; i < 40; ++i)
        a.tick();
    UIRead* reader = a.reader();
    RectTransform* content = RectTransform::of(reader->scroll_content.get());
    const float start = float(a.session().extent(*a.book->chapters[500]).start);
    content->setAnchoredPosition({0, start});
    a.tick();
    const int tracked = a.trackedId();
    float step = 3;
    for (auto _ : state) {
        content->setAnchoredPosition({0, content->anchoredPosition().y + step});
        step = -step;
        a.tick();
    }
    if (a.trackedId() != tracked)
        state.SkipWithError("the tracked chapter changed");
    a.closeReader();
}

// A size change from the bar, the place in the middle of the book: from the
// release of the tap on a size button to the first frame drawn at the new
// size, the text laid out again and the line that was at the top put back
// there. Small and large in turn.
void BM_SizeChangeKeepingThePlace(benchmark::State& state) {
    App& a = app();
    if (!prepareSave(a, state.range(0))) {
        state.SkipWithError("the save already pays for every chapter");
        return;
    }
    a.tapPlay();
    for (int i = 0; i < 40; ++i)
        a.tick();
    UIRead* reader = a.reader();
    a.session().moveTo(float(a.session().extent(*a.book->chapters[500]).start) + 1000);
    a.tick();
    const ReadingPlace place = a.session().place();
    const Text* text = reader->rowOf(*a.book->chapters[500])->content.get();
    bool large = true;
    int changes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Choosing a size slides the bars away; they come back as a tap on the
        // text brings them (a tap itself could land on a locked row's button).
        if (!reader->bottom_bar->activeSelf()) {
            reader->SliderAction(UIRead::slideSeconds, reader->bottom_bar.get(), true);
            for (int i = 0; i < 10; ++i)
                a.tick();
        }
        a.tap(reader->btn_font.get());
        a.tick();
        const int before = text->fontSize();
        a.tap(large ? reader->btn_large.get() : reader->btn_small.get());
        large = !large;
        state.ResumeTiming();
        a.tick();
        benchmark::DoNotOptimize(a.renderer->render(a.engine));
        state.PauseTiming();
        changes += text->fontSize() != before;
        if (a.session().place() != place) {
            const ReadingPlace now = a.session().place();
            state.SkipWithError(("the place moved from " + std::to_string(place.chapterId) + ":" +
                                 std::to_string(place.character) + " to " + std::to_string(now.chapterId) +
                                 ":" + std::to_string(now.character))
                                    .c_str());
            break;
        }
        for (int i = 0; i < 10; ++i)
            a.tick();
        state.ResumeTiming();
    }
    if (changes != int(state.iterations()))
        state.SkipWithError("a tap did not change the size");
    state.counters["place_chapter"] = place.chapterId;
    a.closeReader();
}

// The least any reader can spend laying the book's text out, the reference
// for opening it: every chapter's text, read beforehand, wrapped greedily at
// spaces with FreeType's advances (looked up once per character code) at the
// reader's text width and size, lines counted. The memory it holds is the
// texts.
void BM_BareWrapOfTheBook(benchmark::State& state) {
    app();
    // The rows' text: the chapter size, across the screen less the rows' side padding.
    const int size = ThemeManager::getChapterFontSize();
    const float width = kWidth - 2 * 60;
    const double before = heapMegabytes();
    std::vector<std::string> texts;
    for (int i = 1; i <= kChapters; ++i)
        texts.push_back(*Resources::loadText("books/long/long_" + std::to_string(i)));
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Face(library, FontLibrary::standardEntries().front().file.c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(size)) != 0) {
        state.SkipWithError("FreeType could not open the serif font");
        return;
    }
    double lines = 0;
    for (auto _ : state) {
        CALLGRIND_TOGGLE_COLLECT;
        std::array<FT_Fixed, 128> advances{};
        std::array<bool, 128> known{};
        const FT_Fixed limit = FT_Fixed(width) << 16;
        lines = 0;
        for (const std::string& text : texts) {
            FT_Fixed line = 0, word = 0;
            for (const char c : text) {
                const unsigned char code = static_cast<unsigned char>(c) & 0x7f;
                if (c == '\n') {
                    line = word = 0;
                    ++lines;
                    continue;
                }
                if (!known[code]) {
                    FT_Get_Advance(face, FT_Get_Char_Index(face, code), FT_LOAD_DEFAULT, &advances[code]);
                    known[code] = true;
                }
                if (c == ' ') {
                    line += word + advances[code];
                    word = 0;
                } else if (line + word + advances[code] > limit) {
                    ++lines;
                    line = 0;
                    word += advances[code];
                } else {
                    word += advances[code];
                }
            }
            ++lines;
        }
        CALLGRIND_TOGGLE_COLLECT;
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = lines;
    state.counters["heap_growth_MB"] = heapMegabytes() - before;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

BENCHMARK(BM_OpenLongBookFromTheHall)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ScrollFrameWhileReading)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SizeChangeKeepingThePlace)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_OpenLongBookFromTheHall)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ScrollFrameWhileReading)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SizeChangeKeepingThePlace)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_BareWrapOfTheBook)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
