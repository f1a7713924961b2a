// A durable preference set against the bare durable write it is built on: the
// same bytes written to a temporary file, flushed, renamed over the target,
// and the folder flushed. Prints the median of each and their ratio.

#include "engine/device/Preferences.h"
#include "tests/engine/device/TempFolder.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace {

constexpr size_t s_valueSize = 4096;
constexpr const char* s_storeName = "BM_PreferencesSet";
constexpr const char* s_bareName = "BM_BareDurableWrite";

// Changes one byte per call so that no set is skipped as unchanged.
void touch(std::string& bytes, size_t at, size_t iteration) {
    bytes[at] = static_cast<char>('a' + iteration % 26);
}

void BM_PreferencesSet(benchmark::State& state) {
    TempFolder folder;
    DeviceResult<Preferences> store = Preferences::open(folder.path() / "prefs.json");
    if (!store.ok()) {
        state.SkipWithError(store.error().message.c_str());
        return;
    }
    std::string value(s_valueSize, 'x');
    size_t iteration = 0;
    for (auto _ : state) {
        touch(value, 0, iteration++);
        if (!store.value().setString("chapter", value).ok()) {
            state.SkipWithError("set failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s_valueSize));
}

void BM_BareDurableWrite(benchmark::State& state) {
    TempFolder folder;
    const std::filesystem::path file = folder.path() / "prefs.json";
    const std::filesystem::path temporary = folder.path() / "prefs.json.tmp";
    // The bytes the store writes for one key holding the value.
    std::string bytes = "{\"chapter\":\"" + std::string(s_valueSize, 'x') + "\"}";
    const size_t valueStart = bytes.find('x');
    size_t iteration = 0;
    for (auto _ : state) {
        touch(bytes, valueStart, iteration++);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const bool written = fd >= 0 &&
                             ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                             ::fsync(fd) == 0;
        const bool closed = fd >= 0 && ::close(fd) == 0;
        const bool renamed = written && closed && ::rename(temporary.c_str(), file.c_str()) == 0;
        const int folderFd = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool synced = folderFd >= 0 && ::fsync(folderFd) == 0;
        if (folderFd >= 0) {
            ::close(folderFd);
        }
        if (!renamed || !synced) {
            state.SkipWithError("bare write failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s_valueSize));
}

BENCHMARK(BM_PreferencesSet)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareDurableWrite)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// Prints as usual and keeps the medians, for the ratio at the end.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_medians[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }

    void printRatio() const {
        const auto store = m_medians.find(s_storeName);
        const auto bare = m_medians.find(s_bareName);
        if (store == m_medians.end() || bare == m_medians.end() || bare->second <= 0) {
            return;
        }
        std::printf("median store set %.1f us, bare durable write %.1f us, ratio %.3f\n", store->second,
                    bare->second, store->second / bare->second);
    }

private:
    std::map<std::string, double> m_medians;
};

} // namespace

int main(int argc, char** argv) {
    // Repetitions of the two run in random order, so drift in the device's
    // flush time falls on both alike. Flags given on the command line win.
    std::vector<char*> arguments(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave.data());
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio();
    benchmark::Shutdown();
    return 0;
}
