// One rendered frame of the busiest levels in a real window (run it under xvfb-run on a machine
// without a display): the race's frame work and physics steps, the canvas, the cameras' drawing
// and the present, while the walkers race over the moving pieces and coins. Gauntlet races three
// walkers over the most moving pieces of the first thirteen levels; Summit has the most pieces of
// those for two walkers; Starling Loop, generated, has the most moving pieces of all. The
// frame is drawn at the window's own size (540 x 960 points, a phone held upright), whatever
// screen the headless race lays its board out for; the counters say what was drawn.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_content.h"
#include "engine/core/World.h"
#include "engine/input/InputFeed.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiSystem.h"
#include "engine/window/Window.h"
#include "game/content/ContentLoader.h"
#include "game/level/HeadlessRace.h"
#include "game/race/LevelManager.h"

namespace {

using bench_content::Content;
using bench_content::SceneOf;

// The race of a level drawn into the window: the headless race's world with the window's
// systems added after its physics, as the program orders them.
struct WindowedRace {
    WindowedRace(engine::Window& window, int scene) : presenter(window) {
        HeadlessRaceOptions o;
        o.level = scene;
        o.playerStroke = Content()->legs.records.at(0).worldPositions;
        o.seed = 7;
        race = std::make_unique<HeadlessRace>(Content(), o);
        // The headless race lays out for the board's reference screen; draw the window's.
        const glm::ivec2 drawable = window.drawableSize();
        engine::Screen::SetSize(drawable.x, drawable.y);
        input.AddBackend([&window] { window.PollEvents(); });
        engine::World& world = race->world();
        world.AddSystem(&input);
        world.AddSystem(&renderer);
        world.AddSystem(&ui);
        world.AddSystem(&presenter);
        // Into the race and two seconds on, so every walker is out on the course.
        while (!race->Done() && (!race->level() || race->level()->gameState != GameState::Playing))
            race->StepFrame();
        for (int i = 0; i < 120; ++i)
            race->StepFrame();
    }
    ~WindowedRace() {
        engine::World& world = race->world();
        world.RemoveSystem(&presenter);
        world.RemoveSystem(&ui);
        world.RemoveSystem(&renderer);
        world.RemoveSystem(&input);
    }
    bool Racing() const {
        return !race->Done() && race->level() && race->level()->gameState == GameState::Playing;
    }

    engine::InputSystem input;
    engine::Renderer renderer;
    engine::UiSystem ui;
    engine::WindowPresenter presenter;
    std::unique_ptr<HeadlessRace> race;
};

// The sun's shadows as the level has them (on), or switched off to see what they cost.
void CastShadows(engine::World& world, bool on) {
    for (engine::Light* light : world.FindObjectsOfType<engine::Light>())
        light->shadows = light->shadows && on;
}

// The one window every repetition draws into, opened at the first and kept to the end of the run.
// A window opened and closed for each repetition (SDL started and stopped with it) failed now and
// then on a busy display; that repetition then skipped without iterations or counters, and Google
// Benchmark aborts when the repetitions it sums up differ in those. Now either every repetition
// has the window or none does; null with the reason when it cannot be had.
engine::Window* TheWindow(std::string* why) {
    static std::string reason;
    static const std::unique_ptr<engine::Window> window = [] {
        // No wait for the display's refresh: the frame's own cost is what is measured.
        engine::WindowOptions options;
        options.vsync = false;
        auto opened = engine::Window::Open(options, &reason);
        if (!opened) {
            reason = "no window: " + reason;
            return opened;
        }
        const glm::ivec2 drawable = opened->drawableSize();
        if (drawable != glm::ivec2(options.width, options.height)) {
            reason = "the window drew " + std::to_string(drawable.x) + " x " +
                     std::to_string(drawable.y) + " pixels, not " + std::to_string(options.width) +
                     " x " + std::to_string(options.height) + " (a display too small?)";
            opened.reset();
        }
        return opened;
    }();
    *why = reason;
    return window.get();
}

void BM_RenderedLevelFrame(benchmark::State& state, const std::string& name, bool shadows) {
    const int scene = SceneOf(name);
    if (scene == 0) {
        state.SkipWithError(("no level " + name).c_str());
        return;
    }
    std::string why;
    engine::Window* window = TheWindow(&why);
    if (!window) {
        state.SkipWithError(why.c_str());
        return;
    }
    engine::InputFeed::Reset();
    auto race = std::make_unique<WindowedRace>(*window, scene);
    CastShadows(race->race->world(), shadows);
    double seeThrough = 0.0;
    long long frames = 0;
    for (auto _ : state) {
        if (!race->Racing()) {
            state.PauseTiming();
            race.reset();
            race = std::make_unique<WindowedRace>(*window, scene);
            CastShadows(race->race->world(), shadows);
            state.ResumeTiming();
        }
        race->race->StepFrame();
        seeThrough += race->renderer.lastFrame().transparent;
        ++frames;
    }
    // How many pieces stood faded in an average frame.
    state.counters["see_through"] = frames > 0 ? seeThrough / static_cast<double>(frames) : 0.0;
    state.counters["width"] = engine::Screen::width();
    state.counters["height"] = engine::Screen::height();
    state.counters["meshes"] = race->renderer.lastFrame().meshes;
    state.counters["canvas_triangles"] = static_cast<double>(race->ui.lastTriangleCount());
    state.counters["shadow_casters"] = race->renderer.lastFrame().shadowCasters;
    state.counters["culled"] = race->renderer.lastFrame().culled;
    state.counters["particles"] = race->renderer.lastFrame().particles;
    state.counters["triangles"] = static_cast<double>(race->renderer.lastFrame().triangles);
}
BENCHMARK_CAPTURE(BM_RenderedLevelFrame, Gauntlet, std::string("Gauntlet"), true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_RenderedLevelFrame, Summit, std::string("Summit"), true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
// The generated level with the most moving pieces (thirty, with three walkers).
BENCHMARK_CAPTURE(BM_RenderedLevelFrame, StarlingLoop, std::string("Starling Loop"), true)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_RenderedLevelFrame, GauntletWithoutShadows, std::string("Gauntlet"), false)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_RenderedLevelFrame, SummitWithoutShadows, std::string("Summit"), false)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
