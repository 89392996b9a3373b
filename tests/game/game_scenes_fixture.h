#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/World.h"
#include "engine/input/InputFeed.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Haptics.h"
#include "engine/time/Random.h"
#include "engine/ui/UiSystem.h"
#include "game/content/ContentLoader.h"
#include "game/level/LevelScene.h"
#include "tests/platform/TempFolder.h"

// The game's own scenes from the shipped content in a world that reads the input feed and lays
// out and drives its canvases, with a data folder of its own and a fixed random seed. The
// phone's vibrations are kept in `pulses`.
class GameScenesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::SetDataFolder(tmp.path());
        engine::Haptics::SetVibrator([this](int ms) { pulses.push_back(ms); });
        engine::Random::Seed(5);
        engine::InputFeed::Reset();
        world.AddSystem(&input);
        world.AddSystem(&ui);
        content = std::make_shared<const GameContent>(LoadGameContent(ContentFolder()));
        world.SetScenes(MakeGameScenes(content));
    }
    void TearDown() override {
        engine::Haptics::SetVibrator({});
        engine::InputFeed::Reset();
        engine::SetDataFolder({});
    }

    TempFolder tmp;
    std::vector<int> pulses;
    engine::World world;
    engine::FrameRunner runner{world};
    engine::InputSystem input;
    engine::UiSystem ui;
    std::shared_ptr<const GameContent> content;
};
