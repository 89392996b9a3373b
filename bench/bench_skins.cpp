// What the skins cost at start: reading the catalogue (which paints every pattern into its
// texture) and, in a window (run under xvfb-run without a display), drawing every skin's card
// picture off-screen.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/window/Window.h"
#include "game/content/ContentLoader.h"
#include "game/shop/ItemTable.h"
#include "game/shop/SkinIcons.h"

namespace {

std::string ItemsText() {
    static const std::string text = ReadContentFile(ContentFolder() / "items.json", "items.json");
    return text;
}

void BM_CatalogueWithPatterns(benchmark::State& state) {
    const std::string text = ItemsText();
    std::size_t items = 0;
    for (auto _ : state) {
        ItemsContent c = ParseItems(text, "items.json");
        items = c.itemTable->items.size();
        benchmark::DoNotOptimize(c);
    }
    state.counters["skins"] = static_cast<double>(items);
}
BENCHMARK(BM_CatalogueWithPatterns)->Unit(benchmark::kMillisecond);

void BM_SkinIconsOffscreen(benchmark::State& state) {
    std::string why;
    auto window = engine::Window::Open({}, &why);
    if (!window) {
        state.SkipWithError(("no window: " + why).c_str());
        return;
    }
    const ItemsContent c = ParseItems(ItemsText(), "items.json");
    int painted = 0;
    for (auto _ : state)
        painted = PaintSkinIcons(*c.itemTable, {1.2f, 0.8f, 0.8f});
    state.counters["icons"] = painted;
}
BENCHMARK(BM_SkinIconsOffscreen)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
