// What the skins cost: reading the catalogue (patterns are painted only when first drawn, so
// this does not grow with what the skins look like), the same for a catalogue of 10,000 skins,
// and, in a window (run under xvfb-run without a display), drawing one skin's card picture
// off-screen, which a screen pays the first time it shows that skin.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/window/Window.h"
#include "game/content/ContentLoader.h"
#include "game/data/ItemBase.h"
#include "game/data/ItemTable.h"
#include "game/shop/SkinIcons.h"

namespace {

std::string ItemsText() {
    static const std::string text = ReadContentFile(ContentFolder() / "items.json", "items.json");
    return text;
}

// The shipped catalogue repeated under new ids up to `count` skins.
std::string LargeCatalogue(std::size_t count) {
    nlohmann::json doc = nlohmann::json::parse(ItemsText());
    const nlohmann::json shipped = doc["items"];
    std::int64_t id = 1'000'000;
    while (doc["items"].size() < count) {
        nlohmann::json skin = shipped[doc["items"].size() % shipped.size()];
        skin["itemId"] = id;
        skin["itemName"] = "Skin " + std::to_string(id++);
        doc["items"].push_back(std::move(skin));
    }
    return doc.dump();
}

void Parse(benchmark::State& state, const std::string& text) {
    std::size_t items = 0;
    for (auto _ : state) {
        ItemsContent c = ParseItems(text, "items.json");
        items = c.itemTable->items.size();
        benchmark::DoNotOptimize(c);
    }
    state.counters["skins"] = static_cast<double>(items);
}

void BM_CatalogueWithPatterns(benchmark::State& state) {
    Parse(state, ItemsText());
}
BENCHMARK(BM_CatalogueWithPatterns)->Unit(benchmark::kMillisecond);

void BM_CatalogueOf10000Skins(benchmark::State& state) {
    Parse(state, LargeCatalogue(10'000));
}
BENCHMARK(BM_CatalogueOf10000Skins)->Unit(benchmark::kMillisecond);

void BM_SkinIconOnFirstShow(benchmark::State& state) {
    std::string why;
    auto window = engine::Window::Open({}, &why);
    if (!window) {
        state.SkipWithError(("no window: " + why).c_str());
        return;
    }
    const ItemsContent c = ParseItems(ItemsText(), "items.json");
    const SkinIconPainter studio = SkinIconStudio({1.2f, 0.8f, 0.8f});
    std::size_t next = 0, painted = 0;
    for (auto _ : state) {
        const auto& skin = c.itemTable->items[next++ % c.itemTable->items.size()];
        painted += studio(*skin) ? 1 : 0;
    }
    state.counters["icons"] = static_cast<double>(painted);
}
BENCHMARK(BM_SkinIconOnFirstShow)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
