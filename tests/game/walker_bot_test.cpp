// The bot operator: slots and tags, the hesitation before the first legs, the
// choice of recording, and new legs when a bot stalls during the race.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "game/walker/BotOperator.h"
#include "tests/game/walker_fixture.h"

namespace {

using Access = DWalkerTestAccess;

class BotOperatorTest : public WalkerFixture {
  protected:
    BotOperator* Operator(DWalker* bot) { return bot->gameObject().GetComponent<BotOperator>(); }
};

TEST_F(BotOperatorTest, BotsClaimTheSlotsInTurnAndAThirdKeepsItsTag) {
    LoadLevel(3);
    DWalker* a = Bot({0, 3, 4});
    DWalker* b = Bot({0, 3, 8});
    DWalker* c = Bot({0, 3, 12});
    Frames(1);
    EXPECT_EQ(level->player2.Get(), a);
    EXPECT_EQ(level->player3.Get(), b);
    EXPECT_EQ(a->mainBody->gameObject().tag(), "player2");
    EXPECT_EQ(b->mainBody->gameObject().tag(), "player3");
    EXPECT_EQ(c->mainBody->gameObject().tag(), content->bot.bodyTag);
    EXPECT_TRUE(Operator(a)->isSettled());
    EXPECT_FALSE(Operator(c)->isSettled());
    EXPECT_EQ(level->player1.Get(), nullptr);
}

TEST_F(BotOperatorTest, AFirstRequestHesitatesNoneHalfOneOrTwoSeconds) {
    LoadLevel(3);
    std::set<long> waits;
    for (int i = 0; i < 24; ++i) {
        DWalker* bot = Bot();
        Frames(1);
        const double start = engine::Time::time();
        ASSERT_TRUE(runner.RunUntil([&] { return bot->counters().legChanges > 0; }, 200));
        // Frames run before the check, so a wait of w shows after w rounded up to a frame.
        const double waited = engine::Time::time() - start;
        const long halfSeconds = std::lround(std::floor(waited * 2.0 + 0.1));
        EXPECT_NEAR(waited, halfSeconds * 0.5, 1.5 / 60.0);
        waits.insert(halfSeconds);
        engine::Destroy(&bot->gameObject());
        Frames(1);
    }
    for (long w : waits)
        EXPECT_TRUE(w == 0 || w == 1 || w == 2 || w == 4) << w / 2.0 << " s";
    EXPECT_GE(waits.size(), 3u) << "the hesitation is drawn";
}

TEST_F(BotOperatorTest, TheFirstBotTakesARandomRecordingLaterOnesRecordingZero) {
    LoadLevel(3);
    UseNumberedLibrary();
    std::set<int> firsts;
    for (int i = 0; i < 12; ++i) {
        level->firstBotRandomLeg = 0;
        DWalker* first = Bot({0, 3, 4});
        ASSERT_TRUE(runner.RunUntil([&] { return first->counters().legChanges > 0; }, 200));
        const int drawn = RecordingOf(Access::LegRight(*first));
        EXPECT_EQ(drawn, level->firstBotRandomLeg);
        EXPECT_EQ(RecordingOf(Access::LegLeft(*first)), drawn);
        firsts.insert(drawn);
        if (drawn != 0) {
            DWalker* second = Bot({0, 3, 8});
            ASSERT_TRUE(runner.RunUntil([&] { return second->counters().legChanges > 0; }, 200));
            EXPECT_EQ(RecordingOf(Access::LegRight(*second)), 0);
            EXPECT_EQ(level->firstBotRandomLeg, drawn) << "the stored index stays";
            engine::Destroy(&second->gameObject());
        }
        engine::Destroy(&first->gameObject());
        Frames(1);
    }
    for (int r : firsts) {
        EXPECT_GE(r, 0);
        EXPECT_LE(r, 48);
    }
    EXPECT_GE(firsts.size(), 6u);
}

TEST_F(BotOperatorTest, AStalledBotGetsNewLegsAtOnceButNeverBeforeTheRace) {
    LoadLevel(2);
    UseNumberedLibrary();
    DWalker* player = Player({0, 3, 0});
    DWalker* bot = Bot({0, 3, 4});
    BotOperator* op = Operator(bot);
    Frames(1);
    ASSERT_TRUE(runner.RunUntil([&] { return bot->counters().legChanges > 0; }, 200));

    // Standing still before the race: the checks only record where the bot is.
    Seconds(12.0);
    EXPECT_EQ(bot->counters().legChanges, 1);
    EXPECT_NE(op->previousStuckCheckPos, glm::vec3(0.0f));

    player->RequestParts(stroke);
    ASSERT_TRUE(runner.RunUntil([&] { return level->gameState == GameState::Playing; }, 400));
    auto nextCheck = [&] {
        const glm::vec3 before = op->previousStuckCheckPos;
        return runner.RunUntil([&] { return op->previousStuckCheckPos != before; }, 400);
    };
    struct Step {
        float x;
        bool redraw;
    };
    // From where the first check of the race finds it: 10 units on is progress, 9.99 not, and
    // back is not.
    float x = 1.0f;
    PlaceAt(bot, x);
    ASSERT_TRUE(nextCheck());
    for (const Step s :
         {Step{10.0f, false}, Step{9.99f, true}, Step{-3.0f, true}, Step{12.0f, false}}) {
        SCOPED_TRACE(s.x);
        x += s.x;
        PlaceAt(bot, x);
        const int before = bot->counters().legChanges;
        ASSERT_TRUE(nextCheck());
        // A redraw does not hesitate: the legs come in the frame of the check.
        EXPECT_EQ(bot->counters().legChanges, before + (s.redraw ? 1 : 0));
        if (s.redraw) {
            EXPECT_EQ(RecordingOf(Access::LegRight(*bot)), 0);
        }
    }
}

}  // namespace
