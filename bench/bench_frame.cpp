// One empty frame with 1,000 active components that have per-frame calls.
#include <benchmark/benchmark.h>

#include "engine/core/FrameLoop.h"
#include "engine/core/World.h"

namespace {

// Each hook only increments a counter, so the measured time is nearly all the loop's own dispatch.
struct Ticker : engine::Component {
    int n = 0;
    void OnFrame() override { ++n; }
    void OnAfterFrame() override { ++n; }
};

void BM_EmptyFrameWith1000Components(benchmark::State& state) {
    engine::World world;
    for (int i = 0; i < 1000; ++i)
        world.CreateObject("ticker")->AddComponent<Ticker>();
    engine::FrameRunner runner(world);
    // One untimed step first, so that any first-frame work for the new components stays out of the
    // measurement.
    runner.Step(1.0 / 60.0);
    for (auto _ : state)
        runner.Step(1.0 / 60.0);
}
// Each repetition builds its own world; only the statistics over the five are reported.
BENCHMARK(BM_EmptyFrameWith1000Components)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
