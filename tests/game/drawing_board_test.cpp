// The drawing board on a real level scene, driven by scripted touches and the
// mouse through the input feed and the canvas event system, as a player's
// finger drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/World.h"
#include "engine/geometry/Mesh.h"
#include "engine/input/InputFeed.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Haptics.h"
#include "engine/time/Random.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UILineRenderer.h"
#include "engine/ui/UiSystem.h"
#include "game/content/ContentLoader.h"
#include "game/data/PersistentData.h"
#include "game/drawing/Creation.h"
#include "game/drawing/GuideLineRendererDrawLoop.h"
#include "game/drawing/UILineDrawer.h"
#include "game/frame/GameManager.h"
#include "game/level/LevelScene.h"
#include "game/race/LevelManager.h"
#include "game/uikit/UiKit.h"
#include "game/walker/BotOperator.h"
#include "game/walker/DWalker.h"
#include "game/walker/LegContact.h"
#include "tests/game/game_scenes_fixture.h"

using namespace engine;

namespace {

// The board of the shipped levels covers x 20..520, y 30..430 of the 540 x 960 screen.
const glm::vec2 kOnBoard{270.0f, 230.0f};
const glm::vec2 kOffEverything{270.0f, 700.0f};  // the course, above the board

class BoardTest : public GameScenesTest {
  protected:
    // Opens level `scene` with the record saying so, once the sign-in has loaded it.
    void Open(int scene) {
        world.LoadSceneNow(0);
        runner.Advance(5);
        data = GameManager::Instance->PersistentData.Get();
        data->liveSaveData.levelLeftOffIndex = scene;
        world.LoadScene(scene);
        runner.Advance(3);
        level = GameManager::Instance->Refs->LevelManager.Get();
        ASSERT_NE(level, nullptr);
        ASSERT_EQ(world.activeSceneIndex(), scene);
        drawer = world.FindObjectOfType<UILineDrawer>();
        ASSERT_NE(drawer, nullptr);
        // A phone reads touches only; the desktop reads the mouse as well.
        drawer->useMouse = mouse;
        pulses.clear();
    }

    // The finger, or with `mouse` the left mouse button, goes down, moves and lifts.
    void Down(glm::vec2 p, int finger = 0) {
        if (mouse) {
            InputFeed::MouseMove(p);
            InputFeed::MouseDown(0);
        } else {
            InputFeed::TouchDown(finger, p);
        }
        runner.Step(1.0 / 60.0);
    }
    void Move(glm::vec2 p, int finger = 0) {
        if (mouse) {
            InputFeed::MouseMove(p);
        } else {
            InputFeed::TouchMove(finger, p);
        }
        runner.Step(1.0 / 60.0);
    }
    void Up(glm::vec2 p, int finger = 0) {
        if (mouse) {
            InputFeed::MouseMove(p);
            InputFeed::MouseUp(0);
        } else {
            InputFeed::TouchUp(finger, p);
        }
        runner.Step(1.0 / 60.0);
    }
    // A stroke of `count` points 40 px apart along x, finger lifted on the board.
    void Stroke(int count, glm::vec2 from = {100.0f, 200.0f}) {
        Down(from);
        for (int i = 1; i < count; ++i)
            Move(from + glm::vec2(40.0f * static_cast<float>(i), 0.0f));
        Up(from + glm::vec2(40.0f * static_cast<float>(count - 1), 0.0f));
    }
    // Points of the player's walker's legs (each leg has 12 vertices per stroke point); 0
    // without legs. Bots' legs, which may be built first, do not count.
    int LegPoints() {
        DWalker* walker = level->player1.Get();
        if (!walker) return 0;
        for (const auto& obj : world.objects()) {
            if (obj->IsDestroying()) continue;
            auto* creation = obj->GetComponent<Creation>();
            auto* contact = obj->GetComponent<LegContact>();
            if (creation && creation->legMesh() && contact && contact->dwalker.Get() == walker)
                return static_cast<int>(creation->legMesh()->vertices().size()) / 12;
        }
        return 0;
    }
    int Bots() { return static_cast<int>(world.FindObjectsOfType<BotOperator>(true).size()); }

    bool mouse = false;
    PersistentData* data = nullptr;
    LevelManager* level = nullptr;
    UILineDrawer* drawer = nullptr;
};

// The cases both pointers share: the finger on a phone, the mouse on the desktop.
class BoardPointerTest : public BoardTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        BoardTest::SetUp();
        mouse = GetParam();
    }
};

INSTANTIATE_TEST_SUITE_P(Board, BoardPointerTest, ::testing::Values(false, true),
                         [](const auto& param_info) {
                             return param_info.param ? "Mouse" : "Touch";
                         });

TEST_P(BoardPointerTest, StrokeBuildsLegsAndWipesTheBoard) {
    Open(1);
    Stroke(5);
    EXPECT_EQ(LegPoints(), 5);
    EXPECT_EQ(level->player1->readyState, ReadyState::Ready);
    EXPECT_FALSE(drawer->drawingInProgress);
    EXPECT_TRUE(drawer->worldSpacePositions.empty());
    EXPECT_TRUE(drawer->uiLineRenderer->points.empty());
    EXPECT_FALSE(drawer->uiLineRenderer->enabled());
    EXPECT_FALSE(level->guidelinerenderer->gameObject().activeSelf());
}

TEST_P(BoardPointerTest, ATapBuildsNothingAndTheNextStrokeBringsNoSecondBot) {
    Open(2);  // two walkers: one bot
    Down(kOnBoard);
    Up(kOnBoard);
    EXPECT_EQ(LegPoints(), 0);
    EXPECT_EQ(level->player1->readyState, ReadyState::NotReady);
    EXPECT_FALSE(level->guidelinerenderer->gameObject().activeSelf());
    // A second tap, then a stroke, all before the player's first legs: the placing already
    // going ignores them.
    Down(kOnBoard);
    Up(kOnBoard);
    runner.AdvanceSeconds(2.0);
    EXPECT_EQ(Bots(), 1);
    Stroke(3);
    runner.AdvanceSeconds(2.0);
    EXPECT_EQ(Bots(), 1);
    EXPECT_EQ(LegPoints(), 3);
    // The race starts with the player's walker and its legs, and the one bot.
    runner.AdvanceSeconds(6.0);
    EXPECT_EQ(level->gameState, GameState::Playing);
    EXPECT_EQ(level->readyPlayers, 2);
    EXPECT_EQ(std::count(level->players.begin(), level->players.end(), level->player1), 1);
}

TEST_P(BoardPointerTest, SlidingOffEveryElementEndsTheStrokeWithItsPoints) {
    Open(1);
    Down({100, 200});
    Move({160, 200});
    Move({220, 200});
    Move(kOffEverything);  // over the course: no element there
    EXPECT_FALSE(drawer->drawingInProgress);
    EXPECT_EQ(LegPoints(), 3);
}

TEST_P(BoardPointerTest, CrossingAnotherElementAddsNothingUntilBackOnTheBoard) {
    Open(1);
    // A button-like element beside the board's middle.
    {
        World::BuildScope scope(world);
        GameObject* canvas = world.Find("Level Canvas");
        ASSERT_NE(canvas, nullptr);
        uikit::Panel(world, "Obstacle", &canvas->transform(), {{0.0f, 0.60f}, {1.0f, 0.70f}},
                     glm::vec4(1.0f));
    }
    Down({100, 200});
    Move({150, 200});
    Move({270, 620});  // over the other element
    EXPECT_TRUE(drawer->drawingInProgress);
    EXPECT_EQ(drawer->worldSpacePositions.size(), 2u);
    Move({270, 630});
    EXPECT_EQ(drawer->worldSpacePositions.size(), 2u);
    Move({300, 250});  // back on the board, which is still selected
    EXPECT_EQ(drawer->worldSpacePositions.size(), 3u);
    Up({300, 250});
    EXPECT_EQ(LegPoints(), 3);
}

TEST_P(BoardPointerTest, PointsCloserThanTheMinimumAreSkippedIncludingExactlyIt) {
    Open(1);
    struct Case {
        float dx;
        size_t points;
    } cases[] = {{10, 1}, {25, 1}, {25.5f, 2}};
    for (const Case& c : cases) {
        Down({100, 200});
        Move({100 + c.dx, 200});
        EXPECT_EQ(drawer->worldSpacePositions.size(), c.points) << "moved " << c.dx;
        Up({100 + c.dx, 200});
    }
}

TEST_F(BoardTest, BoardScaleDividesPointsAndTheDistanceUsesTheRawTouch) {
    Open(1);
    drawer->rectTransform->transform().SetLocalScale({2.0f, 2.0f, 1.0f});
    runner.Step(1.0 / 60.0);
    Down({200, 200});
    ASSERT_EQ(drawer->screenSpacePositions.size(), 1u);
    EXPECT_EQ(drawer->screenSpacePositions[0], glm::vec2(100, 100));
    // The raw touch (230, 200) is 130 px from the stored board point (100, 100).
    Move({230, 200});
    ASSERT_EQ(drawer->screenSpacePositions.size(), 2u);
    EXPECT_EQ(drawer->screenSpacePositions[1], glm::vec2(115, 100));
    // World points come from the scaled positions.
    const glm::vec3 a = drawer->worldSpacePositions[0], b = drawer->worldSpacePositions[1];
    const float perPixel = glm::distance(a, b) / 15.0f;
    EXPECT_NEAR(perPixel, 2.0f * content->board.drawCamera.orthographicSize / 960.0f, 1e-4f);
}

TEST_F(BoardTest, TheMouseKeepsRawPositionsForDistanceAndWorldPointsAndGivesNoPulse) {
    mouse = true;
    Open(1);
    data->vibration = 1;
    drawer->rectTransform->transform().SetLocalScale({2.0f, 2.0f, 1.0f});
    runner.Step(1.0 / 60.0);
    Down({200, 200});
    ASSERT_EQ(drawer->screenSpacePositions.size(), 1u);
    EXPECT_EQ(drawer->screenSpacePositions[0], glm::vec2(100, 100));
    EXPECT_EQ(drawer->previousMousePosition, glm::vec3(200, 200, 0));
    // 20 px from the last raw position: skipped, though 120 px from the stored board point.
    Move({220, 200});
    EXPECT_EQ(drawer->screenSpacePositions.size(), 1u);
    Move({230, 200});
    ASSERT_EQ(drawer->screenSpacePositions.size(), 2u);
    EXPECT_EQ(drawer->screenSpacePositions[1], glm::vec2(115, 100));
    // World points come from the raw mouse positions, not the scaled ones.
    const glm::vec3 a = drawer->worldSpacePositions[0], b = drawer->worldSpacePositions[1];
    const float perPixel = glm::distance(a, b) / 30.0f;
    EXPECT_NEAR(perPixel, 2.0f * content->board.drawCamera.orthographicSize / 960.0f, 1e-4f);
    Up({230, 200});
    EXPECT_EQ(LegPoints(), 2);
    EXPECT_TRUE(pulses.empty());
}

TEST_F(BoardTest, TheMouseIsNotReadOnAPhone) {
    Open(1);  // touches only
    InputFeed::MouseMove({100, 200});
    InputFeed::MouseDown(0);
    runner.Step(1.0 / 60.0);
    EXPECT_FALSE(drawer->drawingInProgress);
    InputFeed::MouseUp(0);
    runner.Step(1.0 / 60.0);
}

TEST_F(BoardTest, OnePulsePerAddedPointOnlyWithVibrationOn) {
    Open(1);
    data->vibration = 1;
    Stroke(4);
    EXPECT_EQ(pulses.size(), 4u);
    for (int ms : pulses)
        EXPECT_EQ(ms, 20);
    pulses.clear();
    data->vibration = 0;
    Stroke(4, {100, 300});
    EXPECT_TRUE(pulses.empty());
}

TEST_F(BoardTest, ASecondFingerStartsNoSecondStroke) {
    Open(1);
    Down({100, 200}, 0);
    Down({400, 300}, 1);
    Move({160, 200}, 0);
    EXPECT_EQ(drawer->worldSpacePositions.size(), 2u);
    Up({160, 200}, 0);
    EXPECT_EQ(LegPoints(), 2);
}

// A desktop with a touchscreen: the board follows the pointer kind that began the stroke.
TEST_F(BoardTest, OnTheDesktopAStrokeFollowsThePointerThatBeganIt) {
    mouse = true;
    Open(1);
    // A finger draws while the mouse rests over the course: the mouse does not end its stroke.
    InputFeed::MouseMove(kOffEverything);
    InputFeed::TouchDown(0, {100, 200});
    runner.Step(1.0 / 60.0);
    for (int i = 1; i < 5; ++i) {
        InputFeed::TouchMove(0, {100.0f + 40.0f * static_cast<float>(i), 200.0f});
        runner.Step(1.0 / 60.0);
    }
    EXPECT_TRUE(drawer->drawingInProgress);
    InputFeed::TouchUp(0, {260, 200});
    runner.Step(1.0 / 60.0);
    EXPECT_EQ(LegPoints(), 5);

    // One finger reported as a touch and as the mouse in the same frames draws once: the
    // mouse, read first, owns the stroke and the touch adds nothing, not even at its lift.
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 p{100.0f + 40.0f * static_cast<float>(i), 300.0f};
        if (i == 0) {
            InputFeed::TouchDown(0, p);
            InputFeed::MouseMove(p);
            InputFeed::MouseDown(0);
        } else {
            InputFeed::TouchMove(0, p);
            InputFeed::MouseMove(p);
        }
        runner.Step(1.0 / 60.0);
    }
    EXPECT_EQ(drawer->worldSpacePositions.size(), 4u);
    InputFeed::TouchUp(0, {220, 300});
    runner.Step(1.0 / 60.0);
    EXPECT_TRUE(drawer->drawingInProgress);
    InputFeed::MouseUp(0);
    runner.Step(1.0 / 60.0);
    EXPECT_FALSE(drawer->drawingInProgress);
    EXPECT_EQ(LegPoints(), 4);
}

}  // namespace
