// What the levels cost the game's start: the content load and the memory it holds.
//
// BM_LoadContent/<reading>/<times>: LoadGameContent on a copy of the shipped content whose
// scenes.json lists its levels <times> times over (times 1 is the shipped list), reading the
// level files as the game does (WhenPlayed: only that each listed file is there) or as the
// tools and tests do (AtLoad: every file parsed). Counters: levels listed, heap_kib (bytes the
// loaded content holds on the heap, from mallinfo2) and rss_kib (the process's resident set
// after the load, VmRSS).
// BM_LoadLevel: reading the last listed level's file when it is played (LoadLevel).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "game/content/ContentLoader.h"

namespace {

long ResidentKiB() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            in >> kib;
            return kib;
        }
        in.ignore(1 << 12, '\n');
    }
    return 0;
}

// A copy of the content folder whose level list is the shipped one `times` times over.
class ListedTimes {
  public:
    explicit ListedTimes(int times) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "inkstride-bench-content-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        folder_ = pattern;
        std::error_code ec;
        std::filesystem::copy(ContentFolder(), folder_, std::filesystem::copy_options::recursive,
                              ec);
        if (ec) return;
        std::ifstream in(folder_ / "scenes.json");
        nlohmann::json scenes = nlohmann::json::parse(in, nullptr, false);
        if (!scenes.is_object() || !scenes["levels"].is_array()) return;
        const nlohmann::json shipped = scenes["levels"];
        nlohmann::json levels = nlohmann::json::array();
        for (int t = 0; t < times; ++t)
            for (const auto& file : shipped)
                levels.push_back(file);
        scenes["levels"] = levels;
        std::ofstream(folder_ / "scenes.json") << scenes.dump(2);
        ok_ = true;
    }
    ~ListedTimes() {
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    bool ok() const { return ok_; }
    const std::filesystem::path& folder() const { return folder_; }

  private:
    std::filesystem::path folder_;
    bool ok_ = false;
};

void BM_LoadContent(benchmark::State& state) {
    const LevelReading reading =
        state.range(0) == 0 ? LevelReading::WhenPlayed : LevelReading::AtLoad;
    const ListedTimes content(static_cast<int>(state.range(1)));
    if (!content.ok()) {
        state.SkipWithError("cannot copy the content folder");
        return;
    }
    std::size_t levels = 0;
    double heapKiB = 0.0;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        auto loaded =
            std::make_unique<GameContent>(LoadGameContent(content.folder(), true, reading));
        const std::size_t after = mallinfo2().uordblks;
        levels = LevelCount(*loaded);
        heapKiB = after > before ? static_cast<double>(after - before) / 1024.0 : 0.0;
        benchmark::DoNotOptimize(loaded.get());
    }
    state.counters["levels"] = static_cast<double>(levels);
    state.counters["heap_kib"] = heapKiB;
    state.counters["rss_kib"] = static_cast<double>(ResidentKiB());
}
BENCHMARK(BM_LoadContent)
    ->ArgNames({"at_load", "times"})
    ->Args({0, 1})
    ->Args({0, 4})
    ->Args({1, 1})
    ->Args({1, 4})
    ->Unit(benchmark::kMillisecond);

void BM_LoadLevel(benchmark::State& state) {
    const GameContent content = LoadGameContent(ContentFolder(), true, LevelReading::WhenPlayed);
    const std::size_t last = LevelCount(content) - 1;
    for (auto _ : state) {
        LevelContent level = LoadLevel(content, last);
        benchmark::DoNotOptimize(level.coursePieces.data());
    }
}
BENCHMARK(BM_LoadLevel)->Unit(benchmark::kMillisecond);

}  // namespace
