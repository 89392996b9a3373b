// One rendered frame of the render-check scene plus 200 canvas elements, in a real window (run it
// under xvfb-run on a machine without a display), and the same frame's canvas work without a GPU.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/inkstride/RenderCheckScene.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/World.h"
#include "engine/input/InputFeed.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"
#include "engine/window/Window.h"

namespace {

constexpr int kExtraElements = 200;

void BM_RenderedFrame(benchmark::State& state) {
    std::string why;
    auto window = engine::Window::Open({}, &why);
    if (!window) {
        state.SkipWithError(("no window: " + why).c_str());
        return;
    }
    engine::World world;
    engine::InputFeed::Reset();
    engine::InputSystem input;
    input.AddBackend([&] { window->PollEvents(); });
    engine::Renderer renderer;
    engine::UiSystem ui;
    engine::WindowPresenter presenter(*window);
    world.AddSystem(&input);
    world.AddSystem(&renderer);
    world.AddSystem(&ui);
    world.AddSystem(&presenter);
    world.SetScenes(
        {{"RenderCheck", [](engine::World& w) { render_check::Build(w, kExtraElements); }}});
    world.LoadSceneNow(0);
    engine::FrameRunner runner(world);
    runner.Advance(10);  // font atlases and meshes reach the GPU
    for (auto _ : state)
        runner.Step(1.0 / 60.0);
    state.counters["canvas_triangles"] = static_cast<double>(ui.lastTriangleCount());
    state.counters["meshes"] = renderer.lastFrame().meshes;
}
BENCHMARK(BM_RenderedFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The canvas's share of a frame on the CPU: layout, pointer handling and painting into vertices.
void BM_CanvasFrameHeadless(benchmark::State& state) {
    engine::Screen::SetSize(540, 960);
    engine::World world;
    world.SetScenes(
        {{"RenderCheck", [](engine::World& w) { render_check::Build(w, kExtraElements); }}});
    world.LoadSceneNow(0);
    engine::LayoutCanvases(world);
    std::vector<engine::Vertex2D> vertices;
    size_t triangles = 0;
    for (auto _ : state) {
        engine::LayoutCanvases(world);
        vertices.clear();
        engine::UiPainter painter(false, &vertices);
        triangles = engine::DrawCanvases(world, painter);
        benchmark::DoNotOptimize(vertices.data());
    }
    state.counters["canvas_triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_CanvasFrameHeadless)->Unit(benchmark::kMicrosecond);

}  // namespace
