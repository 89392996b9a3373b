// One physics step of three walkers on static ground: per walker a box body,
// two mounts and two legs of 40 pieces, the motor turning, the walkers walking.
#include <benchmark/benchmark.h>

#include "bench/bench_scene.h"
#include "engine/core/FrameLoop.h"

namespace {

void ThreeWalkersStep(benchmark::State& state, bool secondMotor) {
    engine::World world;
    engine::PhysicsWorld physics(world);
    engine::FrameRunner runner(world);
    ObjectCreator* creator = bench_scene::Creator(world);
    bench_scene::Ground(world);
    std::vector<bench_scene::Walker> walkers;
    for (int i = 0; i < 3; ++i)
        walkers.push_back(
            bench_scene::MakeWalker(world, *creator, {0, 3.5f, 4.0f * i}, 40, secondMotor));
    runner.Advance(2, 0.02);
    for (const auto& w : walkers)
        bench_scene::Start(w);
    runner.Advance(100, 0.02);  // down on the ground and walking
    for (auto _ : state)
        physics.PhysicsStep(0.02f);
    state.counters["bodies"] = physics.simulatedBodyCount();
    state.counters["walkedX"] = walkers[0].body->transform().position().x;
}

void BM_PhysicsStepThreeWalkers(benchmark::State& state) {
    ThreeWalkersStep(state, false);
}
void BM_PhysicsStepThreeWalkersTwoMotors(benchmark::State& state) {
    ThreeWalkersStep(state, true);
}
BENCHMARK(BM_PhysicsStepThreeWalkers)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PhysicsStepThreeWalkersTwoMotors)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
