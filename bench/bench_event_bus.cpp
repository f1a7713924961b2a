/*
 * Times EventBus::send to ten listeners: with no arguments, with two, and from one to four threads
 * on a shared bus. Each listener adds to a total that the compiler must treat as used, so the
 * calls are not optimised away.
 */
#include "engine/core/EventBus.h"

#include <array>
#include <benchmark/benchmark.h>
#include <string>

namespace {

constexpr int kListeners = 10;
constexpr int kEvent = 1;

class Listener {
public:
    void onEvent(int key, const Args& args) {
        m_total += key + static_cast<int64_t>(args.size());
        benchmark::DoNotOptimize(m_total);
    }

private:
    int64_t m_total = 0;
};

// The bus is given the listeners' addresses, so this must not be moved or destroyed while the bus
// still sends.
struct TenListeners {
    TenListeners(EventBus& bus) {
        for (Listener& listener : listeners)
            bus.add(kEvent, &listener, &Listener::onEvent);
    }

    std::array<Listener, kListeners> listeners;
};

void reportPerCall(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kListeners);
    // The inverted rate is time per listener call: a send of 500 ns shows as 50 ns.
    state.counters["per_call"] = benchmark::Counter(
        kListeners, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SendToTenListeners(benchmark::State& state) {
    EventBus bus;
    TenListeners listeners(bus);
    for (auto _ : state)
        bus.send(kEvent);
    reportPerCall(state);
}
BENCHMARK(BM_SendToTenListeners);

void BM_SendToTenListenersWithArgs(benchmark::State& state) {
    EventBus bus;
    TenListeners listeners(bus);
    const Args args{42, std::string("chapter")};
    for (auto _ : state)
        bus.send(kEvent, args);
    reportPerCall(state);
}
BENCHMARK(BM_SendToTenListenersWithArgs);

// Every thread sends on one shared bus, to show what the lock costs under
// contention. The time is per send and per thread.
void BM_SendToTenListenersFromThreads(benchmark::State& state) {
    // Static, so all threads share one bus and the first to arrive sets it up.
    static EventBus s_bus;
    static TenListeners s_listeners(s_bus);
    for (auto _ : state)
        s_bus.send(kEvent);
    state.SetItemsProcessed(state.iterations() * kListeners);
}
BENCHMARK(BM_SendToTenListenersFromThreads)->ThreadRange(1, 4)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
