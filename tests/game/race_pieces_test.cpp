// The course pieces as solid things under the physics: platforms that bob and
// spin carry what stands on them, a mill pushes a walker's body instead of
// passing through it, and a launch pad throws the walker whose body enters it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/FrameLoop.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/race/Tristana.h"
#include "game/level/LoadingScene.h"
#include "game/walker/BotOperator.h"
#include "tests/game/course_fixture.h"
#include "tests/platform/TempFolder.h"

using namespace course_fixture;

namespace {

constexpr double kFrame = 1.0 / 60.0;

class PiecesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::SetDataFolder(tmp.path());
        BuildGameManagerObject(world);
        Ground(world);
    }
    void TearDown() override {
        world.RemoveSystem(&physics);
        engine::SetDataFolder({});
    }

    TempFolder tmp;
    engine::World world;
    engine::PhysicsWorld physics{world};
    engine::FrameRunner runner{world};
};

TEST_F(PiecesTest, ABobbingPlatformLiftsAndLowersWhatStandsOnIt) {
    // A slab whose top is at 0.5, rising by 1.5 over 1 s and coming back.
    BuildPieces(world, R"([{"kind": "hoveringPlatform", "name": "lift", "position": [0, 0.25, 0],
        "parts": [{"shape": {"shape": "box", "size": [4, 0.5, 2]}}],
        "material": {"name": "m", "color": [1, 1, 1, 1]},
        "physicsMaterial": {"friction": 0.8, "bounciness": 0},
        "upperLimit": 1.5, "lowerLimit": 1.5, "delay": 0.5}])");
    engine::Rigidbody* box = WalkerSizedBox(world, {0, 1.0f, 0});
    runner.AdvanceSeconds(0.45);  // it settles on the slab before the slab moves
    const float rest = box->position().y;
    ASSERT_NEAR(rest, 0.9f, 0.05f);

    engine::GameObject* slab = world.Find("lift body");
    ASSERT_NE(slab, nullptr);
    float gapWhileRising = 0.0f;
    float top = 0.0f;
    for (int i = 0; i < 66; ++i) {
        runner.Step(kFrame);
        const float gap = box->position().y - slab->transform().position().y;
        gapWhileRising = std::max(gapWhileRising, std::abs(gap - (rest - 0.25f)));
        top = std::max(top, box->position().y);
    }
    // Carried up, riding on the slab all the way rather than knocked up by it.
    EXPECT_NEAR(top, rest + 1.5f, 0.1f);
    EXPECT_LT(gapWhileRising, 0.1f);
    runner.AdvanceSeconds(0.9);  // the way down is all but done
    EXPECT_NEAR(box->position().y, rest, 0.1f) << "down again, on the slab, not through it";
    EXPECT_NEAR(box->position().x, 0.0f, 0.05f);
}

TEST_F(PiecesTest, ATurningPlatformDragsWhatStandsOnItOffItsCentre) {
    // A disc of radius 5 turning about the vertical; the box stands 3 off its
    // centre across the lanes, so the disc's surface carries it along x.
    struct Case {
        float direction;
        float expectedDx;  // over 1.5 s: 40 deg/s at 3 units is 2.1 units per second
    } cases[] = {{1, -3.1f}, {-1, 3.1f}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        BuildPieces(world, R"([{"kind": "rotatingPlatform", "name": "turntable",
            "position": [0, 0.2, 3],
            "parts": [{"shape": {"shape": "cylinder", "radius": 5, "height": 0.4, "sides": 32, "axis": 1}}],
            "material": {"name": "m", "color": [1, 1, 1, 1]},
            "physicsMaterial": {"friction": 0.8, "bounciness": 0},
            "upperLimit": 0, "lowerLimit": 0, "delay": 0,
            "rotateSpeed": 40, "direction": )" +
                               std::to_string(c.direction) +
                               R"(, "yoyo": false, "rotateHorizontal": true}])");
        engine::Rigidbody* box = WalkerSizedBox(world, {0, 0.85f, 0});
        runner.AdvanceSeconds(1.5);
        EXPECT_NEAR(box->position().x, c.expectedDx, 0.6f);
        EXPECT_GT(box->position().y, 0.5f) << "still on the disc";
        world.Destroy(world.Find("Course"));
        world.Destroy(&box->gameObject());
        runner.Step(kFrame);
    }
}

TEST_F(PiecesTest, AMillPushesAWalkerSizedBodyAheadOfItsBlade) {
    // One blade hanging from a hub at height 2, sweeping its lower end towards +x
    // a hand's breadth above the ground; the box stands in its way.
    BuildPieces(world, R"([{"kind": "mill", "name": "mill", "position": [0, 2, 0],
        "parts": [{"shape": {"shape": "box", "size": [0.3, 1.8, 1.2]}, "position": [0, -0.95, 0]}],
        "material": {"name": "m", "color": [1, 1, 1, 1]},
        "physicsMaterial": {"friction": 0.5, "bounciness": 0},
        "EulerAngleVelocity": [0, 0, 90]}])");
    engine::Rigidbody* box = WalkerSizedBox(world, {1.2f, 0.45f, 0});
    engine::GameObject* mill = world.Find("mill");
    ASSERT_NE(mill, nullptr);
    float lowest = 10.0f;
    for (int i = 0; i < 90; ++i) {
        runner.Step(kFrame);
        lowest = std::min(lowest, box->position().y);
        // The blade's lower end never gets past the box's far side.
        const glm::vec3 tip = mill->transform().TransformPoint({0, -1.85f, 0});
        if (tip.y < 0.8f) {
            EXPECT_LT(tip.x, box->position().x + 0.6f) << "frame " << i;
        }
    }
    // Swept along by the blade's own speed (a blade that jumped from pose to pose
    // would only shove it out of the way, and press it into the ground).
    EXPECT_GT(box->position().x, 2.2f) << "pushed ahead";
    EXPECT_GT(lowest, 0.37f) << "not pressed into the ground";
    const glm::vec3 tip = mill->transform().TransformPoint({0, -1.85f, 0});
    EXPECT_GT(tip.y, 0.5f) << "the blade has swept on, it did not stall";
}

// Launch pads read the race controller's walker slots: a level with the
// player's walker and a bot, both under the physics.
using LaunchPadTest = CourseLevelTest;

TEST_F(LaunchPadTest, APadThrowsTheWalkerWhoseBodyEntersAndNoOneElse) {
    LoadLevel(2, [](engine::World& w) {
        Ground(w);
        // A pad under the bot's lane only, with a throw sized for our bodies.
        BuildPieces(w, R"([{"kind": "launchPad", "name": "pad", "position": [10, 0.5, 4],
            "size": [2, 1, 2], "material": {"name": "m", "color": [1, 0, 0, 1]},
            "impulse": [30, 6, 0]}])");
    });
    DWalker* player = Player({10, 2.5f, 0});
    DWalker* bot = Bot({10, 2.5f, 4});
    bot->gameObject().GetComponent<BotOperator>()->SetEnabled(false);
    engine::Rigidbody* stranger = WalkerSizedBox(world, {10, 2.5f, 8});
    Frames(1);
    level->player1 = player;
    level->player2 = bot;
    bot->mainBody->gameObject().SetTag("player2");
    LetGo(player);
    LetGo(bot);

    float botFastest = 0.0f, playerFastest = 0.0f, strangerFastest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        botFastest = std::max(botFastest, bot->MainRigidbody()->velocity().x);
        playerFastest = std::max(playerFastest, std::abs(player->MainRigidbody()->velocity().x));
        strangerFastest = std::max(strangerFastest, std::abs(stranger->velocity().x));
    }
    // 30 N*s on the body: 30 / its mass in m/s at once (the ground soon stops it).
    const float thrown = 30.0f / bot->MainRigidbody()->mass();
    EXPECT_NEAR(botFastest, thrown, 0.05f * thrown);
    EXPECT_LT(playerFastest, 0.5f) << "the player's walker was not on the pad";
    EXPECT_LT(strangerFastest, 0.5f);

    // The pad is moved under the player's walker and the bot is far away: it is
    // the player's turn, and the bot is not thrown again.
    engine::GameObject* pad = world.Find("pad");
    ASSERT_NE(pad, nullptr);
    bot->MainRigidbody()->SetVelocity(glm::vec3(0.0f));
    const float botX = bot->mainBody->position().x;
    pad->transform().SetPosition({player->mainBody->position().x, 0.5f, 0});
    playerFastest = 0.0f;
    botFastest = 0.0f;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        playerFastest = std::max(playerFastest, player->MainRigidbody()->velocity().x);
        botFastest = std::max(botFastest, bot->MainRigidbody()->velocity().x);
    }
    EXPECT_NEAR(playerFastest, thrown, 0.05f * thrown);
    // Where it lands, a bot settles by a little; thrown again it would be off at once.
    EXPECT_LT(botFastest, 0.2f * thrown);
    EXPECT_NEAR(bot->mainBody->position().x, botX, 1.5f);
}

}  // namespace
