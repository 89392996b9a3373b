// Building the two legs of one 100-point stroke: meshes, collider pieces, and
// the physics shapes made from them when the legs are mounted.
#include <benchmark/benchmark.h>

#include "bench/bench_scene.h"
#include "engine/core/FrameLoop.h"

namespace {

void BM_TwoLegsFrom100PointStroke(benchmark::State& state) {
    engine::World world;
    engine::PhysicsWorld physics(world);
    engine::FrameRunner runner(world);
    ObjectCreator* creator = bench_scene::Creator(world);
    engine::GameObject* body = world.CreateObject("walker");
    engine::Rigidbody* right = bench_scene::Mount(world, body, -0.6f);
    engine::Rigidbody* left = bench_scene::Mount(world, body, 0.6f);
    const std::vector<glm::vec3> stroke = bench_scene::Stroke(100);
    runner.Step(0.02);
    for (auto _ : state) {
        engine::GameObject* r = creator->Build(stroke, ObjectCreatorSettings{});
        engine::GameObject* l = creator->Build(stroke, ObjectCreatorSettings{});
        bench_scene::MountLeg(r, right, -0.2f, false);
        bench_scene::MountLeg(l, left, 0.2f, true);
        physics.SyncToSimulation();
        benchmark::DoNotOptimize(physics.simulatedBodyCount());
        state.PauseTiming();
        engine::Destroy(r);
        engine::Destroy(l);
        runner.Step(0.02);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TwoLegsFrom100PointStroke)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
