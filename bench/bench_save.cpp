// SaveFile followed by LoadFile on the local save file, not signed in: the work a save moment
// and a later load cost the main loop (encoding, the atomic replace with its flush to disk, the
// read and the decoding).

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/World.h"
#include "engine/platform/DataFolder.h"
#include "game/data/PersistentData.h"

namespace {

void BM_SaveFileThenLoadFile(benchmark::State& state) {
    std::string folder =
        (std::filesystem::temp_directory_path() / "inkstride-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    engine::SetDataFolder(folder);
    {
        engine::World world;
        PersistentData* data = world.CreateObject("data")->AddComponent<PersistentData>();
        data->saveFileName = "gamedata.sav";
        data->liveSaveData.playerCoins = 12'345;
        data->liveSaveData.levelLeftOffIndex = 17;
        data->liveSaveData.boughtItems.emplace();
        for (std::int64_t id = 1; id <= static_cast<std::int64_t>(state.range(0)); ++id) {
            data->liveSaveData.boughtItems->Add(1'000 + id);
        }
        int loads = 0;
        data->onInitialized.Add(&loads, [&] { ++loads; });
        for (auto _ : state) {
            data->SaveFile();
            data->LoadFile();
        }
        if (loads != static_cast<int>(state.iterations()))
            state.SkipWithError("a load did not finish");
        state.counters["bytes"] =
            static_cast<double>(std::filesystem::file_size(data->SaveFilePath()));
    }
    engine::SetDataFolder({});
    std::filesystem::remove_all(folder);
}

BENCHMARK(BM_SaveFileThenLoadFile)->Arg(0)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
