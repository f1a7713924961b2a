// One save of the save document, typical (5 books of 40 chapter ids) and large
// (50 books of 500 ids), against bare work on the same data in the same run:
//   BM_SaveCpu        the steps of a save before the store, as LocalSaveManager
//                     runs them: two-space text, the log lines (filtered, as the
//                     shipped build runs), AES-128-CBC and Base64;
//   BM_BareCpu        the same bytes made without the project's code: the JSON
//                     library's two-space writer, OpenSSL's EVP calls and a plain
//                     Base64 loop, each into a buffer kept between saves;
//   BM_SaveTotal      a whole save through LocalSaveManager into a durable
//                     preference store;
//   BM_BareDurable    the bare stored form and a bare durable write (temporary
//                     file, flush, rename, folder flush) of the same bytes.
//
// The flushes wait on the disk, whose latency drifts; compare the totals with
//   --benchmark_enable_random_interleaving=true --benchmark_repetitions=10
// so that the drift falls on both alike.

#include "economy/CToolsAes.h"
#include "economy/LocalSaveManager.h"
#include "engine/core/Log.h"
#include "engine/device/DurableFile.h"
#include "engine/device/Preferences.h"
#include "tests/engine/device/TempFolder.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <openssl/evp.h>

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

// The stored form made with the libraries alone, into buffers kept between calls.
class BareEncoder {
public:
    BareEncoder()
        : m_context(EVP_CIPHER_CTX_new()) {}
    ~BareEncoder() { EVP_CIPHER_CTX_free(m_context); }

    const std::string& encode(const Document& document) {
        m_text.clear();
        nlohmann::detail::serializer<Document> writer(
            nlohmann::detail::output_adapter<char, std::string>(m_text), ' ',
            Document::error_handler_t::replace);
        writer.dump(document, true, false, 2);
        encrypt();
        base64();
        return m_stored;
    }

private:
    void encrypt() {
        const auto* key = reinterpret_cast<const unsigned char*>(CToolsAes::PrivateKey.data());
        const auto* iv = reinterpret_cast<const unsigned char*>(CToolsAes::IV.data());
        m_cipher.resize(m_text.size() + 16);
        auto* out = reinterpret_cast<unsigned char*>(m_cipher.data());
        int written = 0;
        int last = 0;
        EVP_EncryptInit_ex(m_context, EVP_aes_128_cbc(), nullptr, key, iv);
        EVP_EncryptUpdate(m_context, out, &written, reinterpret_cast<const unsigned char*>(m_text.data()),
                          static_cast<int>(m_text.size()));
        EVP_EncryptFinal_ex(m_context, out + written, &last);
        m_cipher.resize(static_cast<size_t>(written + last));
    }

    void base64() {
        static constexpr char kAlphabet[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const auto* in = reinterpret_cast<const unsigned char*>(m_cipher.data());
        const size_t size = m_cipher.size();
        m_stored.resize(4 * ((size + 2) / 3));
        char* out = m_stored.data();
        size_t i = 0;
        for (; i + 3 <= size; i += 3) {
            const uint32_t group = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
            *out++ = kAlphabet[group >> 18];
            *out++ = kAlphabet[(group >> 12) & 63];
            *out++ = kAlphabet[(group >> 6) & 63];
            *out++ = kAlphabet[group & 63];
        }
        if (i < size) {
            const uint32_t group = uint32_t(in[i]) << 16 | (i + 1 < size ? uint32_t(in[i + 1]) << 8 : 0);
            *out++ = kAlphabet[group >> 18];
            *out++ = kAlphabet[(group >> 12) & 63];
            *out++ = i + 1 < size ? kAlphabet[(group >> 6) & 63] : '=';
            *out++ = '=';
        }
    }

    EVP_CIPHER_CTX* m_context;
    std::string m_text;
    std::string m_cipher;
    std::string m_stored;
};

void BM_SaveCpu(benchmark::State& state) {
    EngineLog::setFilter(LogFilter::ErrorsOnly);
    Document document = makeDocument(s_shapes[state.range(0)]);
    int64_t change = 0;
    for (auto _ : state) {
        document["userData"]["recharge"] = ++change;
        benchmark::DoNotOptimize(LocalSaveManager::encode(document).data());
    }
    EngineLog::setFilter(LogFilter::All);
}

void BM_BareCpu(benchmark::State& state) {
    Document document = makeDocument(s_shapes[state.range(0)]);
    BareEncoder bare;
    if (bare.encode(document) != LocalSaveManager::encode(document)) {
        state.SkipWithError("the bare side does not make the same bytes as a save");
        return;
    }
    int64_t change = 0;
    for (auto _ : state) {
        document["userData"]["recharge"] = ++change;
        benchmark::DoNotOptimize(bare.encode(document).data());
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
    BareEncoder bare;
    int64_t change = 0;
    for (auto _ : state) {
        document["userData"]["recharge"] = ++change;
        if (!DurableFile::replace(folder / "bare", bare.encode(document)).ok()) {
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
