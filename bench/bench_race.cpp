// A race of three walkers on the physics: one frame of it (the frame's work and
// its physics steps), and a whole race played headless from the level's start
// to its end with the speed-up over real time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "bench/bench_content.h"
#include "engine/core/World.h"
#include "game/content/ContentLoader.h"
#include "game/level/HeadlessRace.h"
#include "game/race/LevelManager.h"

namespace {

using bench_content::Content;
using bench_content::RequireScene;

// Trio, three walkers to x 80; the player on a middling recording of the library.
HeadlessRaceOptions TrioRace() {
    HeadlessRaceOptions o;
    o.level = RequireScene("Trio");
    o.playerStroke = Content()->legs.records.at(0).worldPositions;
    o.seed = 7;
    return o;
}

// A race that has started and run for two seconds.
std::unique_ptr<HeadlessRace> RunningRace() {
    auto race = std::make_unique<HeadlessRace>(Content(), TrioRace());
    while (!race->Done() && (!race->level() || race->level()->gameState != GameState::Playing))
        race->StepFrame();
    for (int i = 0; i < 120; ++i)
        race->StepFrame();
    return race;
}

void BM_ThreeWalkerRaceFrame(benchmark::State& state) {
    std::unique_ptr<HeadlessRace> race = RunningRace();
    for (auto _ : state) {
        if (race->Done() || race->level()->gameState != GameState::Playing) {
            state.PauseTiming();
            race.reset();
            race = RunningRace();
            state.ResumeTiming();
        }
        race->StepFrame();
    }
}
BENCHMARK(BM_ThreeWalkerRaceFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_WholeThreeWalkerRace(benchmark::State& state) {
    double game = 0.0, wall = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        HeadlessRace race(Content(), TrioRace());
        const HeadlessRaceResult r = race.Run();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        game += r.gameSeconds;
        if (!r.finished) state.SkipWithError("the race did not finish");
    }
    // Game seconds per wall-clock second, the level's set-up included.
    state.counters["speedup"] = wall > 0.0 ? game / wall : 0.0;
    state.counters["raceGameSeconds"] =
        benchmark::Counter(game, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WholeThreeWalkerRace)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Reading the content at start: the window program reads each level only when it is played
// (argument 0); the tools read every level at start (1). `heap_MB` is what the content holds on
// the heap once read.
void BM_ContentLoad(benchmark::State& state) {
    const LevelReading reading = state.range(0) ? LevelReading::AtLoad : LevelReading::WhenPlayed;
    double held = 0.0;
    std::size_t levels = 0;
    for (auto _ : state) {
#if defined(__GLIBC__)
        const struct mallinfo2 start = mallinfo2();
#endif
        const GameContent content = LoadGameContent(ContentFolder(), true, reading);
#if defined(__GLIBC__)
        const struct mallinfo2 end = mallinfo2();
        // In use from the arenas and in blocks of their own.
        held = (static_cast<double>(end.uordblks + end.hblkhd) -
                static_cast<double>(start.uordblks + start.hblkhd)) /
               1048576.0;
#endif
        levels = content.levels.size();
        benchmark::DoNotOptimize(&content);
    }
    state.counters["heap_MB"] = held;
    state.counters["levels_read"] = static_cast<double>(levels);
}
BENCHMARK(BM_ContentLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
