// The save moments as the main loop pays for them.
//
// BM_SaveFileThenLoadFile: SaveFile followed by LoadFile on the local save file, not signed in
// (the load waits for the write, so this is the whole round trip: encoding, the atomic replace
// with its flushes to disk, the read and the decoding).
// BM_WriteOnTheMainThread: what a save cost the frame when the file was written in it: the
// encoding and the atomic replace.
// BM_FrameThatSaves / BM_FrameThatDoesNotSave: one frame of a world holding the game manager's
// services, with and without a SaveFile in it. The writes happen on the save writer's thread,
// and each is waited for outside the timing, so the difference of the two is what saving adds
// to the frame. They run a fixed number of frames: the paused waits for the disk would make an
// adaptive run very long.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/FrameLoop.h"
#include "engine/core/World.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "game/data/GameDataFormat.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"
#include "game/level/LoadingScene.h"

namespace {

// A data folder of its own for one benchmark, removed at the end.
class Folder {
  public:
    Folder() {
        path_ = (std::filesystem::temp_directory_path() / "inkstride-bench-XXXXXX").string();
        ok_ = mkdtemp(path_.data()) != nullptr;
        if (ok_) engine::SetDataFolder(path_);
    }
    ~Folder() {
        engine::SetDataFolder({});
        std::filesystem::remove_all(path_);
    }
    bool ok() const { return ok_; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    bool ok_ = false;
};

void FillRecord(GameData& d, std::int64_t skins) {
    d.playerCoins = 12'345;
    d.levelLeftOffIndex = 17;
    d.boughtItems.emplace();
    for (std::int64_t id = 1; id <= skins; ++id)
        d.boughtItems->Add(1'000 + id);
}

void BM_SaveFileThenLoadFile(benchmark::State& state) {
    Folder folder;
    if (!folder.ok()) return state.SkipWithError("no temporary folder");
    engine::World world;
    PersistentData* data = world.CreateObject("data")->AddComponent<PersistentData>();
    data->saveFileName = "gamedata.sav";
    FillRecord(data->liveSaveData, state.range(0));
    int loads = 0;
    data->onInitialized.Add(&loads, [&] { ++loads; });
    for (auto _ : state) {
        data->SaveFile();
        data->LoadFile();
    }
    if (loads != static_cast<int>(state.iterations())) state.SkipWithError("a load did not finish");
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(data->SaveFilePath()));
}

void BM_WriteOnTheMainThread(benchmark::State& state) {
    Folder folder;
    if (!folder.ok()) return state.SkipWithError("no temporary folder");
    GameData record;
    FillRecord(record, state.range(0));
    const std::filesystem::path path = std::filesystem::path(folder.path()) / "gamedata.sav";
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes = GameDataToBytes(record);
        if (!engine::WriteFileAtomically(path, bytes)) state.SkipWithError("the write failed");
    }
}

// One frame of the game manager's world; `save` calls SaveFile in it.
void Frames(benchmark::State& state, bool save) {
    Folder folder;
    if (!folder.ok()) return state.SkipWithError("no temporary folder");
    engine::World world;
    engine::FrameRunner runner(world);
    BuildGameManagerObject(world);
    PersistentData* data = GameManager::Instance->PersistentData.Get();
    FillRecord(data->liveSaveData, state.range(0));
    runner.Advance(5);  // the sign-in and the first load
    for (auto _ : state) {
        if (save) data->SaveFile();
        runner.Step(1.0 / 60.0);
        state.PauseTiming();
        data->WaitForSaves();  // the disk's part, outside the frame
        state.ResumeTiming();
    }
}

void BM_FrameThatSaves(benchmark::State& state) {
    Frames(state, true);
}
void BM_FrameThatDoesNotSave(benchmark::State& state) {
    Frames(state, false);
}

BENCHMARK(BM_SaveFileThenLoadFile)->Arg(0)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteOnTheMainThread)->Arg(0)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameThatSaves)
    ->Arg(50)
    ->Iterations(2000)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameThatDoesNotSave)
    ->Arg(50)
    ->Iterations(2000)
    ->Repetitions(5)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
