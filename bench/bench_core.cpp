// Cost of the object model and of firing signals, the two things every frame does thousands of times.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/RatioReporter.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"

namespace {

// Keeps a running total so that a delivered value leaves a result to read after the loop.
struct Counter : engine::SignalReceiver {
    void onValue(int value) { total += value; }
    long total = 0;
};

void BM_RefCopy(benchmark::State& state)
{
    engine::Ref<engine::Object> ref(new engine::Object);
    for (auto _ : state) {
        // The copy is destroyed at the end of each pass, so the time covers both making and
        // releasing it.
        engine::Ref<engine::Object> copy = ref;
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(BM_RefCopy);

void BM_SignalFire(benchmark::State& state)
{
    const auto receivers = static_cast<size_t>(state.range(0));
    // Held by pointer so that a growing vector never moves a counter whose address was given to
    // connect.
    std::vector<std::unique_ptr<Counter>> counters;
    engine::Signal<int> signal;
    for (size_t i = 0; i < receivers; ++i) {
        counters.push_back(std::make_unique<Counter>());
        signal.connect(counters.back().get(), &Counter::onValue);
    }
    for (auto _ : state)
        signal.fire(1);
    // front() needs at least one receiver, so no Arg may be 0.
    benchmark::DoNotOptimize(counters.front()->total);
    // Counts deliveries, not fires: 1000 iterations with 64 receivers make 64000 items.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(receivers));
}
BENCHMARK(BM_SignalFire)->Arg(1)->Arg(8)->Arg(64);

} // namespace

int main(int argc, char** argv)
{
    bench::printHost(bench::engineLevels());
    bench::RatioReporter reporter(bench::RatioReporter::Clock::Cpu);
    bench::runBenchmarks(argc, argv, reporter);
    return 0;
}
