// The stuck prompt on a real level with physics: a dash too short to walk on
// leaves the player's walker at the start, the walker's own progress check
// flags it, and the prompt and the board's glow come up; the finger on the
// board hides them, a tap that builds nothing brings them back a moment later,
// and new legs put them away and walk on.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/InputFeed.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Haptics.h"
#include "engine/time/Random.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "game/data/PersistentData.h"
#include "game/drawing/UILineDrawer.h"
#include "game/frame/GameManager.h"
#include "game/race/LevelManager.h"
#include "game/race/StuckPrompt.h"
#include "game/content/ContentLoader.h"
#include "game/level/LevelScene.h"
#include "game/walker/DWalker.h"
#include "tests/platform/TempFolder.h"

using namespace engine;

namespace {

class StuckPromptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetDataFolder(tmp.path());
        Haptics::SetVibrator([](int) {});
        Random::Seed(3);
        InputFeed::Reset();
        world.AddSystem(&input);
        world.AddSystem(&ui);
        auto content = std::make_shared<const GameContent>(LoadGameContent(ContentFolder()));
        world.SetScenes(MakeGameScenes(content));
        world.LoadSceneNow(0);
        runner.Advance(5);
        GameManager::Instance->PersistentData->liveSaveData.levelLeftOffIndex = 1;
        world.LoadScene(1);
        runner.Advance(3);
        level = GameManager::Instance->Refs->LevelManager.Get();
        prompt = world.FindObjectOfType<StuckPrompt>();
        glow = world.Find("BoardGlow") ? world.Find("BoardGlow")->GetComponent<Image>() : nullptr;
        if (prompt) panel = prompt->prompt.Get();
        if (auto* drawer = world.FindObjectOfType<UILineDrawer>()) drawer->useMouse = false;
    }
    void TearDown() override {
        world.RemoveSystem(&physics);
        Haptics::SetVibrator({});
        InputFeed::Reset();
        SetDataFolder({});
    }

    void Frame() { runner.Step(1.0 / 60.0); }
    // A stroke across the board: five points 60 px apart, finger lifted on the board.
    void Stroke() {
        InputFeed::TouchDown(0, {100.0f, 200.0f});
        Frame();
        for (int i = 1; i < 5; ++i) {
            InputFeed::TouchMove(
                0, {100.0f + 60.0f * static_cast<float>(i), 200.0f + 30.0f * (i % 2)});
            Frame();
        }
        InputFeed::TouchUp(0, {340.0f, 200.0f});
        Frame();
    }
    bool Up() const { return prompt->showing() && panel->activeInHierarchy() && glow->enabled(); }

    TempFolder tmp;
    World world;
    PhysicsWorld physics{world};
    FrameRunner runner{world};
    InputSystem input;
    UiSystem ui;
    LevelManager* level = nullptr;
    StuckPrompt* prompt = nullptr;
    Image* glow = nullptr;
    GameObject* panel = nullptr;
};

TEST_F(StuckPromptTest, AJammedWalkerGetsThePromptUntilItHasNewLegs) {
    ASSERT_NE(level, nullptr);
    ASSERT_NE(prompt, nullptr);
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->activeSelf());
    InputFeed::TouchDown(0, {260.0f, 230.0f});
    Frame();
    InputFeed::TouchMove(0, {292.0f, 230.0f});
    Frame();
    InputFeed::TouchUp(0, {292.0f, 230.0f});
    Frame();
    DWalker* walker = level->player1.Get();
    ASSERT_NE(walker, nullptr);
    runner.AdvanceSeconds(3.0);  // the countdown
    ASSERT_EQ(level->gameState, GameState::Playing);
    runner.AdvanceSeconds(6.0);  // the first check only notes where the walker is
    EXPECT_FALSE(walker->isStuck());
    EXPECT_FALSE(Up());
    runner.AdvanceSeconds(5.0);
    ASSERT_TRUE(walker->isStuck());
    EXPECT_LT(walker->mainBody->position().x, 2.0f);
    EXPECT_TRUE(Up());
    // The glow pulses: its alpha moves between frames.
    const float a0 = glow->color.a;
    runner.AdvanceSeconds(0.2);
    EXPECT_NE(glow->color.a, a0);

    // A tap builds nothing: the prompt hides while the finger is down and comes back.
    InputFeed::TouchDown(0, {270.0f, 230.0f});
    Frame();
    EXPECT_FALSE(Up());
    InputFeed::TouchUp(0, {270.0f, 230.0f});
    Frame();
    EXPECT_FALSE(Up());
    runner.AdvanceSeconds(prompt->comebackDelay - 0.3);
    EXPECT_FALSE(Up());
    runner.AdvanceSeconds(0.5);
    EXPECT_TRUE(walker->isStuck());
    EXPECT_TRUE(Up());

    // New legs clear the flag and the prompt; the race goes on as before.
    const int legs = walker->counters().legChanges;
    Stroke();
    EXPECT_EQ(walker->counters().legChanges, legs + 1);
    EXPECT_FALSE(walker->isStuck());
    runner.AdvanceSeconds(1.0);
    EXPECT_FALSE(Up());
    EXPECT_EQ(level->gameState, GameState::Playing);
    const float x0 = walker->mainBody->position().x;
    runner.AdvanceSeconds(4.0);
    EXPECT_GT(walker->mainBody->position().x, x0 + 5.0f) << "the new legs walk";
}

}  // namespace
