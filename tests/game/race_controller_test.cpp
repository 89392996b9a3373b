// The race controller's rules: the lead check, the crown, the placing, the end
// of the race, placing the bots, the coin counter and payouts, and the level
// entry. Walkers stand where the tests put them (no physics).
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/race/EndgameCoinManager.h"
#include "game/walker/BotOperator.h"
#include "tests/game/walker_fixture.h"

namespace {

// Drives the level manager's race rules directly and reads the results back from the level, the
// saved record and the world. Ready loads a level, hangs the labels and coin manager on it, and
// collects the walkers with the player at index 0 and the bots after it. At then sets their x
// positions, so it needs Ready first, and a test either calls a level method itself or runs frames
// until the level does its own check. The last group works on the coin record and on which scene
// is waiting to load.
class RaceControllerTest : public WalkerFixture {
  protected:
    // `n` walkers of the level, ready in the order given (the player first unless
    // botsFirst), none of them started.
    void Ready(int n, bool botsFirst = false) {
        LoadLevel(n, [](engine::World& w) {
            auto* text = w.CreateObject("Coins")->AddComponent<engine::Text>();
            auto* placement = w.CreateObject("Placement")->AddComponent<engine::Text>();
            placement->SetEnabled(false);
            auto* lm = w.FindObjectOfType<LevelManager>(true);
            lm->coins_txt = text;
            lm->placement_txt = placement;
            lm->endgameCoinManager = lm->gameObject().AddComponent<EndgameCoinManager>();
        });
        walkers.push_back(Player());
        // Without their operators the bots wait for the legs the test gives them.
        for (int i = 1; i < n; ++i) {
            // The bots get their own z, 4 and 8, so walkers sharing an x in a test do not stand in
            // one spot.
            walkers.push_back(Bot({0, 3, 4.0f * i}));
            walkers.back()->gameObject().GetComponent<BotOperator>()->SetEnabled(false);
        }
        Frames(1);
        if (n >= 2) level->player2 = walkers[1];
        if (n >= 3) level->player3 = walkers[2];
        // A copy is rotated, so walkers[0] stays the player whatever the ready order: with three
        // walkers the order becomes bot, bot, player.
        std::vector<DWalker*> order = walkers;
        if (botsFirst) std::rotate(order.begin(), order.begin() + 1, order.end());
        for (DWalker* w : order)
            w->RequestParts(stroke);
    }
    // Takes at most as many values as there are walkers, since the index is not checked; walkers
    // without a value stay where they are.
    void At(std::initializer_list<float> xs) {
        int i = 0;
        for (float x : xs)
            PlaceAt(walkers[i++], x);
    }

    std::vector<DWalker*> walkers;
};

TEST_F(RaceControllerTest, TheLeaderIsTheWalkerFurthestAlongXAndTheEarlierReadyOnATie) {
    Ready(3);
    struct Case {
        float x[3];
        int leader;  // index into walkers, -1 for none
    };
    // In {5, 30, 30} the two bots tie and the one that was ready earlier leads. The last case
    // shows the bound is strict: 0.01 is enough to lead, 0 is not.
    const Case cases[] = {
        {{10, 20, 15}, 1},  {{20, 20, 20}, 0},  // a tie: the one ready first
        {{5, 30, 30}, 1},   {{0, -3, 0}, -1},   // nobody beyond x = 0
        {{0.01f, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x[0] << " " << c.x[1] << " " << c.x[2]);
        // Every flag starts out true, so the check has to clear the losers as well as mark the
        // leader.
        for (DWalker* w : walkers)
            w->isCurrentWinner = true;
        At({c.x[0], c.x[1], c.x[2]});
        DWalker* leader = level->WhoIsWinning();
        EXPECT_EQ(leader, c.leader < 0 ? nullptr : walkers[c.leader]);
        // With a leader of -1 no index matches, so all three flags must be false.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(walkers[i]->isCurrentWinner, i == c.leader);
        EXPECT_EQ(level->gameState, GameState::Pre);
    }
}

TEST_F(RaceControllerTest, TheRaceEndsWhenTheLeaderReachesTheEndExactly) {
    Ready(2);
    const float end = level->mapSettings.mapEnd;
    At({end - 0.01f, 3});
    level->WhoIsWinning();
    EXPECT_EQ(level->gameState, GameState::Pre);
    // The bot stands exactly on the end and the player at 3, which makes the player second in the
    // banner text below.
    At({3, end});
    level->WhoIsWinning();
    EXPECT_EQ(level->gameState, GameState::Ended);
    EXPECT_EQ(level->currentWinner.Get(), walkers[1]);
    EXPECT_EQ(level->placement_txt->text,
              "----------------------- \n #2 PLACE \n-------------------");
    EXPECT_TRUE(level->placement_txt->enabled());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    Frames(1);
    EXPECT_FALSE(gm->Refs->followCam) << "the photo: nothing follows any more";
}

// The placing is one plus the others whose x is not below the player's. At {10, 11, 10} both bots
// count and the player is third, so a tie goes against the player here, unlike in the lead check.
TEST_F(RaceControllerTest, ThePlacingCountsTheOthersAtOrAheadOfThePlayer) {
    struct Case {
        int players;
        float x[3];
        int placing;
        bool botsFirst;
    };
    const Case cases[] = {
        {1, {3, 0, 0}, 1, false},   {2, {10, 9, 0}, 1, false},
        {2, {10, 10, 0}, 2, false}, {3, {10, 11, 10}, 3, false},
        {3, {10, 11, 4}, 2, false}, {3, {12, 11, 4}, 1, true},  // bots ready first change nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.players << " players, player at " << c.x[0]);
        // Ready appends, and each case loads its own level; without this, walkers[0] would still
        // be the player of the case before.
        walkers.clear();
        Ready(c.players, c.botsFirst);
        for (int i = 0; i < c.players; ++i)
            PlaceAt(walkers[i], c.x[i]);
        EXPECT_EQ(level->GetPlayerPlacement(), c.placing);
    }
}

TEST_F(RaceControllerTest, TheCrownShowsOverTheLeaderOncePastFive) {
    Ready(2);
    level->gameState = GameState::Playing;
    auto crown = [&](int i) { return walkers[i]->crown->activeSelf(); };
    // At x = 5 the player already leads, since leading needs only x above 0, but the crown has a
    // bound of its own.
    At({5, 2});
    ToFrameMultipleOf(15);
    EXPECT_EQ(level->currentWinner.Get(), walkers[0]);
    EXPECT_FALSE(crown(0)) << "x = 5 is not past 5";
    At({5.01f, 2});
    ToFrameMultipleOf(15);
    EXPECT_TRUE(crown(0));
    // The lead changes hands only at a check.
    At({6, 7});
    // One frame past a multiple of 15 is no check frame, so the crown stays on the player although
    // the bot is ahead, 7 to 6.
    Frames(1);
    EXPECT_TRUE(crown(0));
    ToFrameMultipleOf(15);
    EXPECT_FALSE(crown(0));
    EXPECT_TRUE(crown(1));
}

TEST_F(RaceControllerTest, PlacingPlayersBringsTheBotsOneSecondApart) {
    struct Case {
        int players;
        const char* status;  // at the end of the placing
        int bots;
    };
    for (const Case c :
         {Case{1, "", 0}, Case{2, "Waiting players...", 1}, Case{3, "Waiting players...", 2}}) {
        SCOPED_TRACE(c.players);
        LoadLevel(c.players, [](engine::World& w) {
            w.FindObjectOfType<LevelManager>(true)->searchingPlayers_txt =
                w.CreateObject("Status")->AddComponent<engine::Text>();
        });
        Frames(1);
        engine::Text* status = level->searchingPlayers_txt.Get();
        EXPECT_EQ(status->text, "Draw when you are ready to start...");
        auto bots = [&] { return static_cast<int>(world.FindObjectsOfType<BotOperator>().size()); };
        level->StartPlacingPlayers();
        // The waits add up to 0.45, 0.55, 1.45, 1.55, 2.45 and 2.55 s, straddling the changes at
        // about 0.5, 1.5 and 2.5 s: first the status text, then one bot at a time.
        Seconds(0.45);
        EXPECT_EQ(status->text, "Draw when you are ready to start...");
        Seconds(0.1);
        EXPECT_EQ(status->text, c.players >= 2 ? "Searching players..." : "");
        Seconds(0.9);
        EXPECT_EQ(bots(), 0);
        Seconds(0.1);
        EXPECT_EQ(bots(), c.players >= 2 ? 1 : 0);
        Seconds(0.9);
        EXPECT_EQ(bots(), c.players >= 2 ? 1 : 0);
        Seconds(0.1);
        EXPECT_EQ(bots(), c.bots);
        EXPECT_EQ(status->text, c.status);
    }
}

TEST_F(RaceControllerTest, CoinsAreCountedIntoTheBalanceAndTheBonusPaysAgain) {
    Ready(1);
    data->SetPlayerCoins(1234);
    EXPECT_EQ(level->coins_txt->text, "1234") << "the balance-changed event updates the label";
    data->SetPlayerCoins(12.5f);
    EXPECT_EQ(level->coins_txt->text, "12.5");
    // Written straight into the record, past the setter, to give the count a round start of 100.
    data->liveSaveData.playerCoins = 100;

    for (int i = 0; i < 7; ++i)
        level->PickedCoin();
    int events = 0;
    data->OnPlayerCoinsUpdated.Add(this, [&](float) { ++events; });
    // With game time stopped, a label that counted on scaled time would never move.
    engine::Time::SetTimeScale(0.0f);  // as after the race
    level->UICountCoinsCollected();
    EXPECT_EQ(data->liveSaveData.playerCoins, 107.0f);
    EXPECT_EQ(events, 0) << "the record is written directly";
    Seconds(0.5);
    // Half a second in, the label must be strictly between the old and new balance, while the
    // record already holds 107.
    const int shown = std::stoi(level->coins_txt->text);
    EXPECT_GT(shown, 100);
    EXPECT_LT(shown, 107) << "the label counts up on real time";
    Seconds(0.6);
    EXPECT_EQ(level->coins_txt->text, "107");

    // The bonus: multiplier times the coins at once, and a burst that counts them once more.
    level->GrantBonusCoins(3);
    // 107 + 3 * 7 = 128, in the record and the label at once.
    EXPECT_EQ(data->liveSaveData.playerCoins, 128.0f);
    EXPECT_EQ(level->coins_txt->text, "128");
    Seconds(0.6);
    // The burst adds the 7 coins again: 128 + 7 = 135.
    EXPECT_EQ(data->liveSaveData.playerCoins, 135.0f);
    // The listener holds a reference to the local counter, so it must go before the test returns.
    data->OnPlayerCoinsUpdated.Remove(this);
}

TEST_F(RaceControllerTest, ALevelThatIsNotTheSavedOneMovesToIt) {
    LoadLevel(1);
    Frames(1);
    // -1 means no scene load is waiting.
    EXPECT_EQ(world.pendingSceneLoad(), -1);
    // The record arrives and names another level.
    data->liveSaveData.levelLeftOffIndex = 0;
    data->onInitialized.Invoke();
    EXPECT_EQ(world.pendingSceneLoad(), 0);

    // Entering a level that is not the saved one moves on at once.
    data->liveSaveData.levelLeftOffIndex = 0;
    // Scene 1 is entered while the record names 0; this time the level asks for the move without
    // the initialized event being raised again.
    world.LoadSceneNow(1);
    EXPECT_EQ(world.pendingSceneLoad(), 0);
}

}  // namespace
