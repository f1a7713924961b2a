#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"

#include <benchmark/benchmark.h>

namespace {

class Idle : public Component {
protected:
    void Update() override {}
};

// One tick over many active components whose Update does nothing: the cost
// the frame loop itself adds per component.
void BM_TickOverIdleComponents(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Engine engine;
    for (int i = 0; i < count / 10; ++i) {
        Node* node = Node::create("n");
        for (int j = 0; j < 10; ++j)
            node->addComponent<Idle>();
    }
    engine.tick(1.0 / 30.0);
    for (auto _ : state)
        engine.tick(1.0 / 30.0);
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TickOverIdleComponents)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
