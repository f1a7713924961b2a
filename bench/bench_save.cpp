// One save of the save document, typical (5 books of 40 chapter ids) and large
// (50 books of 500 ids), against bare work on the same data in the same run:
//   BM_SaveCpu        the steps of a save before the store: two-space text,
//                     the log lines (filtered, as the shipped build runs),
//                     AES-128-CBC and Base64;
//   BM_BareCpu        a bare two-space dump, AES-128-CBC and Base64;
//   BM_SaveTotal      a whole save through LocalSaveManager into a durable
//                     preference store;
//   BM_BareDurable    AES-128-CBC, Base64 and a bare durable write (temporary
//                     file, flush, rename, folder flush) of the same bytes.
//
// The flushes wait on the disk, whose latency drifts; compare the totals with
//   --benchmark_enable_random_interleaving=true --benchmark_repetitions=10
// so that the drift falls on both alike.

#include "economy/Aes128Cbc.h"
#include "economy/Base64.h"
#include "economy/CToolsAes.h"
#include "economy/LocalSaveManager.h"
#include "engine/core/Log.h"
#include "engine/device/DurableFile.h"
#include "engine/device/Preferences.h"
#include "tests/engine/device/TempFolder.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

namespace {

using Document = LocalSaveManager::Document;

struct Shape {
    int books;
    int idsPerBook;
};

constexpr Shape s_shapes[] = {{5, 40}, {50, 500}};

// Half of each book's ids are unlocked chapters, half read ones.
Document makeDocument(const Shape& shape) {
    Document document = Document::object();
    document["setting"] = {{"have_run", 1}, {"themeColor", 2}, {"fontSizeLevel", 3}};
    document["userData"] = {{"recharge", 400},
                            {"takeFreeTicket", 96},
                            {"consumeTicket", 388},
                            {"takeFreeTicketTime", 1'705'276'800}};
    Document books = Document::array();
    for (int book = 1; book <= shape.books; ++book) {
        Document entry = {{"bookId", book}, {"autoUnlock", 1}, {"readPos", 81'234}, {"readChapter", 20}};
        entry["unlock"] = Document::array();
        entry["read"] = Document::array();
        for (int id = 1; id <= shape.idsPerBook / 2; ++id) {
            entry["unlock"].push_back(id + 3);
            entry["read"].push_back(id);
        }
        books.push_back(std::move(entry));
    }
    document["bookData"] = std::move(books);
    return document;
}

std::string bareStoredForm(const Document& document) {
    const std::string text = document.dump(2);
    return Base64::encode(Aes128Cbc::encrypt(text, CToolsAes::PrivateKey, CToolsAes::IV).value());
}

void BM_SaveCpu(benchmark::State& state) {
    EngineLog::setFilter(LogFilter::ErrorsOnly);
    Document document = makeDocument(s_shapes[state.range(0)]);
    int64_t change = 0;
    for (auto _ : state) {
        document["userData"]["recharge"] = ++change;
        // What every write does before it stores the value.
        const std::string text = LocalSaveManager::serialise(document);
        Debug::Log(fmt::format("保存到本地={}", text));
        const std::optional<std::string> encrypted = CToolsAes::AesEncrypt(text);
        Debug::Log(fmt::format("保存到本地加密字串={}", *encrypted));
        benchmark::DoNotOptimize(encrypted);
    }
    EngineLog::setFilter(LogFilter::All);
}

void BM_BareCpu(benchmark::State& state) {
    Document document = makeDocument(s_shapes[state.range(0)]);
    int64_t change = 0;
    for (auto _ : state) {
        document["userData"]["recharge"] = ++change;
        benchmark::DoNotOptimize(bareStoredForm(document));
    }
}

void BM_SaveTotal(benchmark::State& state) {
    EngineLog::setFilter(LogFilter::ErrorsOnly);
    TempFolder folder;
    DeviceResult<Preferences> store = Preferences::open(folder / "preferences.json");
    if (!store.ok()) {
        state.SkipWithError(store.error().message.c_str());
        return;
    }
    Preferences::setCurrent(&store.value());
    LocalSaveManager::AesSave(LocalSaveManager::serialise(makeDocument(s_shapes[state.range(0)])));
    LocalSaveManager::loadLocalSave();
    int64_t change = 0;
    for (auto _ : state) {
        LocalSaveManager::saveIntUserData("recharge", ++change);
    }
    Preferences::setCurrent(nullptr);
    EngineLog::setFilter(LogFilter::All);
}

void BM_BareDurable(benchmark::State& state) {
    TempFolder folder;
    Document document = makeDocument(s_shapes[state.range(0)]);
    int64_t change = 0;
    for (auto _ : state) {
        document["userData"]["recharge"] = ++change;
        if (!DurableFile::replace(folder / "bare", bareStoredForm(document)).ok()) {
            state.SkipWithError("durable write failed");
            return;
        }
    }
}

// Argument 0: typical document; 1: large document.
BENCHMARK(BM_SaveCpu)->Arg(0)->Arg(1);
BENCHMARK(BM_BareCpu)->Arg(0)->Arg(1);
BENCHMARK(BM_SaveTotal)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareDurable)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
