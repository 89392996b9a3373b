// The walker's recovery: falls below the bottom line, the stuck flag and its
// kick, and the bots' left-behind counter.
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "game/walker/BotOperator.h"
#include "tests/game/walker_fixture.h"

namespace {

using Access = DWalkerTestAccess;

// Brings a level to the running race and then tests the walkers' own checks by placing bodies and
// waiting for the frame on which a check is due. Falls are looked for on every 10th frame,
// trailing bots on every 30th, and progress about every five seconds. Race must come first: it
// fills player and bots and gives each walker the legs that the helpers below read. With no
// physics, a position set by a test holds until the walker's recovery changes it.
class WalkerRecoveryTest : public WalkerFixture {
  protected:
    // A level of `players` walkers that has reached the race: the player's walker
    // and its bots with legs, released, nothing moving them. The bots' operators
    // are gone, so only the walkers' own checks act.
    void Race(int players) {
        LoadLevel(players);
        UseNumberedLibrary();
        player = Player();
        if (players >= 2) bots.push_back(Bot({0, 3, 4}));
        if (players >= 3) bots.push_back(Bot({0, 3, 8}));
        // Switched off before the first frame runs, so no operator can ask for legs of its own and
        // upset the counts of leg changes.
        for (DWalker* b : bots)
            b->gameObject().GetComponent<BotOperator>()->SetEnabled(false);
        Frames(1);
        player->RequestParts(stroke);
        for (DWalker* b : bots)
            b->RequestParts(stroke);
        ASSERT_TRUE(runner.RunUntil([&] { return level->gameState == GameState::Playing; }, 400));
    }

    // The five bodies of a walker: main, two mounts, two legs. Both legs must be mounted, as their
    // objects are used without a null check.
    std::vector<engine::Rigidbody*> Bodies(DWalker* w) {
        auto rb = [](engine::GameObject* o) { return o->GetComponent<engine::Rigidbody>(); };
        return {w->MainRigidbody(), Access::MountLeft(*w), Access::MountRight(*w),
                rb(Access::LegRight(*w)), rb(Access::LegLeft(*w))};
    }
    // The same five parts as Bodies, so 5 means wholly visible and 0 wholly hidden.
    std::vector<engine::MeshRenderer*> Renderers(DWalker* w) {
        auto mr = [](engine::Transform* t) {
            return t->gameObject().GetComponent<engine::MeshRenderer>();
        };
        return {mr(w->mainBody.Get()), mr(w->legMountRight.Get()), mr(w->legMountLeft.Get()),
                mr(&Access::LegRight(*w)->transform()), mr(&Access::LegLeft(*w)->transform())};
    }
    // Each flag adds 0 or 1: 0 means the walker is released, 5 that every part is held.
    int Kinematic(DWalker* w) {
        int n = 0;
        for (auto* b : Bodies(w))
            n += b->isKinematic();
        return n;
    }
    int Shown(DWalker* w) {
        int n = 0;
        for (auto* r : Renderers(w))
            n += r->enabled();
        return n;
    }
    // An object marked for destruction can still be in the world's list, so those are not counted.
    int Effects() {
        int n = 0;
        for (const auto& o : world.objects())
            n += o->name() == "RespawnAppearEffect" && !o->IsDestroying();
        return n;
    }

    DWalker* player = nullptr;
    std::vector<DWalker*> bots;
};

TEST_F(WalkerRecoveryTest, AFallenWalkerReappearsSevenBackAtHeightTen) {
    Race(1);
    ASSERT_EQ(Kinematic(player), 0);
    // Exactly at the bottom line is not a fall.
    PlaceAt(player, 30.0f, mapSettings.mapBottomOverride);
    // Runs at least one frame and stops on a multiple of ten, so one fall check has just been
    // made.
    ToFrameMultipleOf(10);
    EXPECT_EQ(player->counters().falls, 0);

    PlaceAt(player, 30.0f, mapSettings.mapBottomOverride - 0.01f);
    // A velocity that is not zero, so that the check for zero below proves the fall stopped the
    // body.
    player->MainRigidbody()->SetVelocity({3, -5, 0});
    ToFrameMultipleOf(10);
    // In the frame of the check the fall is counted, its place noted, and the walker held, hidden
    // and stopped; the move comes later.
    EXPECT_EQ(player->counters().falls, 1);
    EXPECT_EQ(Access::RespawnRequestedAt(*player),
              glm::vec3(30.0f, mapSettings.mapBottomOverride - 0.01f, 0.0f));
    EXPECT_EQ(Kinematic(player), 5);
    EXPECT_EQ(Shown(player), 0);
    EXPECT_EQ(player->MainRigidbody()->velocity(), glm::vec3(0.0f));

    // Still below the line and still hanging there: every 10th frame starts
    // another recovery to the same point until the first one has lifted it.
    ASSERT_TRUE(runner.RunUntil([&] { return player->mainBody->position().y > 0.0f; }, 60));
    const int recoveries = player->counters().recoveries;
    // Starts are ten frames apart, so three of them mean the first lift took at least 20 frames.
    EXPECT_GE(recoveries, 3);
    EXPECT_EQ(player->counters().falls, 1) << "one drop";
    // Seven back from x = 30 is 23; the height becomes 10 and z stays as it was.
    const glm::vec3 back(23.0f, 10.0f, 0.0f);
    EXPECT_EQ(player->mainBody->position(), back);
    // The mounts sit 0.6 to either side in z, right at -0.6 and left at 0.6, and each leg's origin
    // coincides with its mount.
    EXPECT_EQ(player->legMountRight->position(), back + glm::vec3(0, 0, -0.6f));
    EXPECT_EQ(player->legMountLeft->position(), back + glm::vec3(0, 0, 0.6f));
    EXPECT_EQ(Access::LegRight(*player)->transform().position(), back + glm::vec3(0, 0, -0.6f));
    EXPECT_EQ(Access::LegLeft(*player)->transform().position(), back + glm::vec3(0, 0, 0.6f));
    EXPECT_EQ(Kinematic(player), 0) << "moved and released";
    EXPECT_EQ(Shown(player), 0) << "still invisible for 0.1 s";
    EXPECT_GE(Effects(), 1);
    EXPECT_EQ(world.Find("RespawnAppearEffect")->transform().position(), back);

    // The pending recoveries each reappear to the same point; then the walker shows.
    Seconds(0.7);
    // Lifted above the line, the walker starts no further recovery; those already under way only
    // run out.
    EXPECT_EQ(player->counters().recoveries, recoveries);
    EXPECT_EQ(player->mainBody->position(), back);
    EXPECT_EQ(Shown(player), 5);
    EXPECT_EQ(Kinematic(player), 0);
    Seconds(1.0);
    EXPECT_EQ(Effects(), 0) << "each effect goes a second after it came";
}

TEST_F(WalkerRecoveryTest, NoFallIsHandledOutsideTheRace) {
    for (GameState state : {GameState::Pre, GameState::Ended}) {
        Race(1);
        // Race leaves the state at Playing, so the state under test is forced here.
        level->gameState = state;
        PlaceAt(player, 5.0f, -50.0f);
        // Forty frames span four of the fall checks.
        Frames(40);
        EXPECT_EQ(player->counters().falls, 0);
        EXPECT_EQ(Kinematic(player), 0);
        EXPECT_EQ(player->mainBody->position().y, -50.0f) << "it stays where it fell";
    }
}

TEST_F(WalkerRecoveryTest, TenUnitsInFiveSecondsIsProgressAndTheFlagWaitsForNewLegs) {
    Race(1);
    // A check is noticed by the change in the recorded position, so the walker must be moved to a
    // new place before each call. The limit of 400 frames is about 6.7 s, longer than the five
    // seconds between checks.
    auto nextCheck = [&] {
        const glm::vec3 before = Access::PreviousStuckCheck(*player);
        return runner.RunUntil([&] { return Access::PreviousStuckCheck(*player) != before; }, 400);
    };
    PlaceAt(player, 0.0f);
    ASSERT_TRUE(nextCheck());  // the first check only records where the walker is
    EXPECT_FALSE(Access::Stuck(*player));
    PlaceAt(player, 10.0f);
    ASSERT_TRUE(nextCheck());
    EXPECT_FALSE(Access::Stuck(*player)) << "exactly 10 units";
    PlaceAt(player, 19.9f);
    ASSERT_TRUE(nextCheck());
    EXPECT_TRUE(Access::Stuck(*player)) << "9.9 units";
    PlaceAt(player, 35.0f);
    ASSERT_TRUE(nextCheck());
    // From 19.9 to 35 is 15.1 units, clear progress, yet the flag stays up.
    EXPECT_TRUE(Access::Stuck(*player)) << "only new legs clear the flag";
    PlaceAt(player, 30.0f);
    ASSERT_TRUE(nextCheck());
    // The counter rises even though the flag was already set: once for the 9.9 units, once for
    // going from 35 back to 30.
    EXPECT_EQ(player->counters().stuckFlags, 2) << "going back flags too";
    player->RequestParts(stroke);
    // Cleared within the request itself, before any frame runs.
    EXPECT_FALSE(Access::Stuck(*player));
}

TEST_F(WalkerRecoveryTest, ABotThatKeepsTrailingTakesARandomRecording) {
    Race(3);
    DWalker* lagger = bots[0];
    DWalker* keeper = bots[1];
    PlaceAt(player, 20.0f);
    PlaceAt(keeper, 15.0f);  // exactly 5 behind: not lagging
    PlaceAt(lagger, 14.9f);
    const int legsBefore = lagger->counters().legChanges;
    // One check every 30 frames, half a second, each adding one to the counter. Asserting every
    // step shows that no check is skipped or counted twice.
    for (int check = 1; check <= 30; ++check) {
        ToFrameMultipleOf(30);
        ASSERT_EQ(lagger->badLegPerformCounter, check);
    }
    // Thirty checks behind are still tolerated.
    EXPECT_EQ(lagger->counters().legChanges, legsBefore);
    EXPECT_EQ(keeper->badLegPerformCounter, 0);
    EXPECT_EQ(player->badLegPerformCounter, 0);
    // The 31st check in a row, after about 15.5 s of trailing, resets the counter and changes the
    // legs.
    ToFrameMultipleOf(30);
    EXPECT_EQ(lagger->badLegPerformCounter, 0);
    EXPECT_EQ(lagger->counters().legChanges, legsBefore + 1);
    const int r = RecordingOf(Access::LegRight(*lagger));
    // The numbered library holds recordings 0 to 48; RecordingOf gives -1 when there is no leg.
    EXPECT_GE(r, 0);
    EXPECT_LE(r, 48);

    // The player's walker lagging changes nothing; the leader itself never lags.
    PlaceAt(player, 1.0f);
    // The former lagger now leads at 30, with the player's walker 29 units behind it, far more
    // than the 5 a bot is allowed.
    PlaceAt(lagger, 30.0f);
    for (int i = 0; i < 3; ++i)
        ToFrameMultipleOf(30);
    EXPECT_EQ(player->badLegPerformCounter, 0);
    EXPECT_EQ(lagger->badLegPerformCounter, 0);
    EXPECT_EQ(level->currentWinner.Get(), lagger);
}

}  // namespace
