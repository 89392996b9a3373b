// The screens between races on a real level scene: the screen stack and the back key, and an
// open screen keeping strokes off the drawing board.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/FrameLoop.h"
#include "engine/core/World.h"
#include "engine/input/InputFeed.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Haptics.h"
#include "engine/time/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/data/PersistentData.h"
#include "game/drawing/GuideLineRendererDrawLoop.h"
#include "game/drawing/UILineDrawer.h"
#include "game/frame/GameManager.h"
#include "game/race/LevelManager.h"
#include "game/scenes/ContentLoader.h"
#include "game/scenes/LevelScene.h"
#include "game/scenes/UIScreen.h"
#include "game/scenes/UiKit.h"
#include "game/walker/DWalker.h"
#include "tests/platform/TempFolder.h"

using namespace engine;

namespace {

class MenusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetDataFolder(tmp.path());
        Haptics::SetVibrator([](int) {});
        Random::Seed(5);
        InputFeed::Reset();
        world.AddSystem(&input);
        world.AddSystem(&ui);
        content = std::make_shared<const GameContent>(LoadGameContent(ContentFolder()));
        world.SetScenes(MakeGameScenes(content));
    }
    void TearDown() override {
        Haptics::SetVibrator({});
        InputFeed::Reset();
        SetDataFolder({});
    }

    void Open(int scene) {
        world.LoadSceneNow(0);
        runner.Advance(5);
        GameManager::Instance->PersistentData->liveSaveData.levelLeftOffIndex = scene;
        world.LoadScene(scene);
        runner.Advance(3);
        level = GameManager::Instance->Refs->LevelManager.Get();
        ASSERT_NE(level, nullptr);
        drawer = world.FindObjectOfType<UILineDrawer>();
        ASSERT_NE(drawer, nullptr);
        drawer->useMouse = false;
    }

    // A plain screen on the level's screens canvas, closed.
    UIScreen* AddScreen(const std::string& name) {
        World::BuildScope scope(world);
        GameObject* canvas = world.Find("Screens Canvas");
        EXPECT_NE(canvas, nullptr);
        uikit::ScreenParts parts =
            uikit::MakeScreen(world, name, canvas->transform(), name, {900, 1000});
        auto* screen = parts.root->AddComponent<UIScreen>();
        uikit::BindClose(parts, screen);
        parts.root->SetActive(false);
        return screen;
    }

    void Step() { runner.Step(1.0 / 60.0); }
    void Back() {
        InputFeed::KeyDown(Key::Escape);
        Step();
        InputFeed::KeyUp(Key::Escape);
        Step();
    }
    void Touch(glm::vec2 from, glm::vec2 to) {
        InputFeed::TouchDown(0, from);
        Step();
        InputFeed::TouchMove(0, (from + to) * 0.5f);
        Step();
        InputFeed::TouchMove(0, to);
        Step();
        InputFeed::TouchUp(0, to);
        Step();
    }

    TempFolder tmp;
    World world;
    FrameRunner runner{world};
    InputSystem input;
    UiSystem ui;
    std::shared_ptr<const GameContent> content;
    LevelManager* level = nullptr;
    UILineDrawer* drawer = nullptr;
};

TEST_F(MenusTest, BackKeyClosesTheTopmostScreenOnePerPress) {
    Open(1);
    UIScreen* first = AddScreen("First");
    UIScreen* second = AddScreen("Second");
    first->OpenThis();
    second->OpenThis();
    Step();
    ASSERT_EQ(UIScreen::Topmost(), second);
    ASSERT_EQ(UIScreen::OpenScreens().size(), 2u);

    Back();
    EXPECT_FALSE(second->IsOpen());
    EXPECT_TRUE(first->IsOpen());
    EXPECT_EQ(UIScreen::Topmost(), first);

    // Reopening a screen puts it on top again.
    second->OpenThis();
    first->CloseThis();
    first->OpenThis();
    Step();
    EXPECT_EQ(UIScreen::Topmost(), first);
    Back();
    EXPECT_FALSE(first->IsOpen());
    EXPECT_TRUE(second->IsOpen());
    Back();
    EXPECT_EQ(UIScreen::Topmost(), nullptr);
    // With nothing open the key closes nothing and nothing breaks.
    Back();
    EXPECT_EQ(UIScreen::Topmost(), nullptr);
}

TEST_F(MenusTest, AScreenThatMustBeAnsweredKeepsTheBackKey) {
    Open(1);
    UIScreen* below = AddScreen("Below");
    UIScreen* question = AddScreen("Question");
    question->closesOnBack = false;
    below->OpenThis();
    question->OpenThis();
    Step();
    Back();
    EXPECT_TRUE(question->IsOpen());
    EXPECT_TRUE(below->IsOpen());
}

TEST_F(MenusTest, CloseButtonClosesItsScreen) {
    Open(1);
    UIScreen* screen = AddScreen("Closable");
    screen->OpenThis();
    Step();
    GameObject* close = world.Find("ClosableClose");
    ASSERT_NE(close, nullptr);
    close->GetComponent<Button>()->Press();
    EXPECT_FALSE(screen->IsOpen());
}

TEST_F(MenusTest, AStrokeOverAnOpenScreenNeverReachesTheBoard) {
    Open(2);
    UIScreen* screen = AddScreen("Over");
    screen->OpenThis();
    Step();
    // On the board's rectangle, under the screen: the backdrop takes it.
    Touch({100, 200}, {300, 200});
    EXPECT_FALSE(drawer->drawingInProgress);
    EXPECT_TRUE(drawer->worldSpacePositions.empty());
    EXPECT_EQ(level->player1->readyState, ReadyState::NotReady);
    EXPECT_TRUE(level->guidelinerenderer->gameObject().activeSelf());
    runner.AdvanceSeconds(2.0);
    EXPECT_EQ(world.FindObjectsOfType<DWalker>().size(), 1u) << "no bot may come";

    // Once the screen is closed the same stroke makes legs.
    screen->CloseThis();
    Step();
    Touch({100, 200}, {300, 200});
    EXPECT_EQ(level->player1->readyState, ReadyState::Ready);
}

}  // namespace
