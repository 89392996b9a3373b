#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/DataFolder.h"
#include "engine/services/ScriptedGameServices.h"
#include "game/data/GameDataFormat.h"
#include "game/data/GoogleSavedGames.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"
#include "game/level/LoadingScene.h"
#include "tests/platform/TempFolder.h"

// The game manager's object as the loading scene builds it, with scripted game services and a
// data folder of its own.
class DataFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::SetDataFolder(tmp.path());
        services = std::make_shared<engine::ScriptedGameServices>(
            [this](std::function<void()> work) { world.Post(std::move(work)); });
        BuildGameManagerObject(world);
        manager = GameManager::Instance;
        ASSERT_NE(manager, nullptr);
        data = manager->PersistentData.Get();
        ASSERT_NE(data, nullptr);
        cloud = data->googleSavedGames.Get();
        ASSERT_NE(cloud, nullptr);
        cloud->gameServices = services;
        data->onInitialized.Add(this, [this] { ++initialized; });
    }

    void TearDown() override { engine::SetDataFolder({}); }

    // Runs frames until the record has been loaded `count` times in all.
    void RunUntilLoaded(int count = 1) {
        ASSERT_TRUE(runner.RunUntil([&] { return initialized >= count; }, 20))
            << "loaded " << initialized << " times";
    }

    void WriteLocalSave(const GameData& record) {
        WriteFileBytes(data->SaveFilePath(), GameDataToBytes(record));
    }

    // Saves and waits for the save, then checks the folder holds the readable save and, beside
    // it, the one file set aside as unreadable. The name of that file, or "" if there is none.
    std::string SaveBesideTheFileSetAside() {
        data->SaveFile();
        data->WaitForSaves();
        const std::vector<std::string> files = tmp.Files();
        EXPECT_EQ(files.size(), 2u);
        if (files.size() != 2) return {};
        EXPECT_EQ(files[0], "gamedata.sav");
        EXPECT_EQ(files[1].rfind("gamedata.sav.unreadable-", 0), 0u);
        EXPECT_TRUE(GameDataFromBytes(ReadFileBytes(data->SaveFilePath())));
        return files[1];
    }

    static GameData Record(float coins, std::int64_t playedTicks) {
        GameData d;
        d.playerCoins = coins;
        d.TotalTimePlayed = TimeSpan{playedTicks};
        d.boughtItems = Int64List{11, 12};
        return d;
    }

    // Lines of the log with exactly this text.
    int LogLines(engine::LogLevel level, const std::string& text) const {
        int n = 0;
        for (const auto& line : log.Lines())
            n += line.level == level && line.text == text;
        return n;
    }

    TempFolder tmp;
    engine::LogCapture log;
    engine::World world;
    engine::FrameRunner runner{world};
    std::shared_ptr<engine::ScriptedGameServices> services;
    GameManager* manager = nullptr;
    PersistentData* data = nullptr;
    GoogleSavedGames* cloud = nullptr;
    int initialized = 0;
};
