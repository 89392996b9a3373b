// The end-of-race screen in a level: the winner's bonus advert, the loser's retry and skip
// advert, the last level, and the save at every way out.

#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/EndLevelBonusRewardedUnit.h"
#include "game/ads/SkipLevelRewardedUnit.h"
#include "game/race/EndgameCoinManager.h"
#include "game/race/EndgameUI.h"
#include "game/race/LevelManager.h"
#include "game/walker/DWalker.h"
#include "tests/game/ads_fixture.h"

namespace {

// Decides races by where the walkers stand and checks what the end-of-race screen then offers,
// pays and saves. SetUp registers a loading scene and five levels, and BuildLevel fills a level
// from the `setup` member when it loads. FinishRace stores the setup, loads the level, ends the
// race and leaves `level` and `ui` pointing into that scene. The tests then press buttons by
// object name and compare the live balance, the active scene and the record read back from the
// save file. Both pointers go stale at the next scene load.
constexpr int kScenes = 6;  // the loading scene and levels 1 to 5
constexpr float kMapEnd = 50.0f;

// What a test level sets: how many walkers race, where they end, and the coins picked up.
struct LevelSetup {
    // BuildLevel adds one bot for any count above 1, so the walkers match the count for 1 and 2.
    int players = 1;
    // The defaults put the player past kMapEnd, 60 against 50, and a bot at 0, so the player wins
    // unless a test moves them.
    float playerX = 60.0f;
    float botX = 0.0f;
    int coins = 7;
};

class EndgameFlowTest : public AdsFixture {
  protected:
    void SetUp() override {
        AdsFixture::SetUp();
        // Makes a failing run repeatable. The tests still read the drawn multiplier from the
        // screen and do not count on a certain value.
        engine::Random::Seed(20240607);
        std::vector<engine::SceneInfo> scenes;
        scenes.push_back({"Loading", [](engine::World&) {}});
        // The loading scene takes index 0, so "Level 1" is scene 1 and the last level is scene
        // kScenes - 1 = 5.
        for (int i = 1; i < kScenes; ++i)
            scenes.push_back(
                {fmt::format("Level {}", i), [this](engine::World& w) { BuildLevel(w); }});
        world.SetScenes(std::move(scenes));
        world.LoadSceneNow(0);
        Build(Content<EndLevelBonusRewardedUnit, SkipLevelRewardedUnit>());
        // Consent, the network's start and the first loads.
        ASSERT_TRUE(Until([&] {
            // Both adverts must be there before a race ends, because the panel decides on the
            // bonus once and an advert that is ready later does not bring the button back.
            return LoadedAd<EndLevelBonusRewardedUnit>() && LoadedAd<SkipLevelRewardedUnit>();
        }));
    }

    // A level as the race controller and the end-of-race screen need it: a canvas with the
    // coin balance and the end-of-race panel, the controller, and walkers that stand where the
    // setup says (their own parts never start, so nothing moves them).
    void BuildLevel(engine::World& w) {
        engine::World::BuildScope scope(w);
        engine::GameObject* canvas = w.CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::RectTransform>();
        engine::GameObject* coinsPanel = w.CreateObject("CoinsPanel", &canvas->transform());
        coinsPanel->AddComponent<engine::RectTransform>();
        engine::GameObject* coinsLabel = w.CreateObject("CoinsText", &coinsPanel->transform());
        coinsLabel->AddComponent<engine::RectTransform>();
        auto* coinsText = coinsLabel->AddComponent<engine::Text>();
        // Starts hidden, so a CoinsPanel that a test finds shown was switched on by the end of the
        // race.
        coinsPanel->SetActive(false);
        EndgameUI* ui = BuildEndgameUIPanel(w, canvas->transform(), coinsPanel);

        engine::GameObject* levelObject = w.CreateObject("LevelManager");
        auto* coinsBurst = levelObject->AddComponent<EndgameCoinManager>();
        coinsBurst->spawnCount = 5;
        coinsBurst->spawnRadius = 1;
        auto* level = levelObject->AddComponent<LevelManager>();
        level->mapSettings.mapPlayerCount = setup.players;
        level->mapSettings.mapEnd = kMapEnd;
        level->endgameUIPanel.Reset(&ui->gameObject());
        level->coinsPanel.Reset(coinsPanel);
        level->coins_txt.Reset(coinsText);
        level->endgameCoinManager.Reset(coinsBurst);
        level->coinsCollectedThisLevel = setup.coins;
        // Sets only the references; FinishRace puts the walkers into level->players. With one
        // walker player2 stays empty, which FinishRace checks before adding it.
        level->player1.Reset(Walker(w, "Player", setup.playerX));
        if (setup.players > 1) level->player2.Reset(Walker(w, "Bot", setup.botX));
    }

    static DWalker* Walker(engine::World& w, const std::string& name, float x) {
        engine::GameObject* body = w.CreateObject(name + "Body");
        body->transform().SetPosition({x, 1.0f, 0.0f});
        engine::GameObject* holder = w.CreateObject(name);
        // Inactive before the component is added, so the walker has no active moment in which to
        // start.
        holder->SetActive(false);
        auto* walker = holder->AddComponent<DWalker>();
        walker->mainBody.Reset(&body->transform());
        return walker;
    }

    // Loads level `index` with `s`, runs the race to its end and waits until the screen offers
    // its buttons.
    void FinishRace(int index, LevelSetup s) {
        // Has to come before the load, since BuildLevel reads `setup` while the scene is being
        // built.
        setup = s;
        // Puts the record on the raced level, so that a later check sees it move, for example from
        // 1 to 2 after a win on level 1.
        data->liveSaveData.levelLeftOffIndex = index;
        world.LoadScene(index);
        runner.Advance(2);
        ASSERT_EQ(world.activeSceneIndex(), index);
        level = GameManager::Instance->Refs->LevelManager.Get();
        ASSERT_NE(level, nullptr);
        ui = level->endgameUIPanel->GetComponent<EndgameUI>();
        level->players.emplace_back(level->player1.Get());
        if (level->player2) level->players.emplace_back(level->player2.Get());
        // One call ends the race, as the leader already stands past mapEnd.
        level->WhoIsWinning();
        ASSERT_EQ(level->gameState, GameState::Ended);
        ASSERT_TRUE(ui->gameObject().activeSelf());
        EXPECT_EQ(ui->coinsEarnedThisRound, s.coins);
        EXPECT_FALSE(Shown("NextButton") || Shown("RetryButton")) << "nothing for half a second";
        // Slightly longer than the half second for which the buttons are held back.
        runner.AdvanceSeconds(0.6);
    }

    // A name that is not found counts as not shown, so a negative check depends on the exact
    // object name.
    bool Shown(const std::string& name) const {
        engine::GameObject* o = world.Find(name);
        return o != nullptr && o->activeInHierarchy();
    }
    // Presses the button component directly, without a touch, and so checks first that a player
    // could see it. A failed ASSERT leaves only this helper; the test itself goes on.
    void Click(const std::string& name) {
        engine::GameObject* o = world.Find(name);
        ASSERT_TRUE(o && o->activeInHierarchy()) << name << " is not offered";
        o->GetComponent<engine::Button>()->Press();
    }
    // Also finds hidden objects, so a caption can be read before its button shows. A missing
    // object gives a text that names it in the failed comparison.
    std::string TextOf(const std::string& name) const {
        engine::GameObject* o = world.Find(name, /*includeInactive=*/true);
        return o ? o->GetComponent<engine::Text>()->text : "<no " + name + ">";
    }
    // The record in the save file.
    GameData Saved() const {
        // Reads the file and not liveSaveData, so a change that was never written to disk fails
        // the test. An unreadable record is reported and replaced by a default one, so the
        // remaining checks still run.
        auto record = data->ByteArrayToClass(ReadFileBytes(data->SaveFilePath()));
        EXPECT_TRUE(record.has_value());
        return record.value_or(GameData{});
    }
    // Plays the advert on the screen to its end and closes it.
    void WatchShownAdvert() {
        engine::ScriptedRewardedAd* ad = adverts->Showing();
        ASSERT_NE(ad, nullptr);
        // The reward is earned before the advert closes, with frames after each step so that what
        // it sets off is carried out before the test continues.
        ad->EarnReward();
        runner.Advance(2);
        ad->Close();
        runner.Advance(2);
    }

    LevelSetup setup;
    LevelManager* level = nullptr;
    EndgameUI* ui = nullptr;
};

// With the smallest multiplier, 2: 100 coins and the 7 picked up make 107, the offer reads 7 * (2
// + 1) = 21, and the advert brings the balance to 128, which the save must hold after Next.
TEST_F(EndgameFlowTest, WinnerWatchesTheBonusAndIsPaidItThenGoesOn) {
    data->liveSaveData.playerCoins = 100;
    FinishRace(1, {.players = 1, .coins = 7});
    const int bonus = ui->decided();
    ASSERT_GE(bonus, 2);
    // The ad manager is handed the multiplier and not the number of coins.
    EXPECT_EQ(manager->RewardAmount, bonus);
    EXPECT_TRUE(Shown("NextButton"));
    EXPECT_TRUE(Shown("HideUIButton"));
    EXPECT_FALSE(Shown("RetryButton"));
    ASSERT_TRUE(Shown("BonusButton"));
    EXPECT_EQ(TextOf("BonusButtonText"),
              fmt::format("WATCH VIDEO TO GET {} MORE COINS", 7 * (bonus + 1)));
    // The race's own coins are counted in while the burst flies.
    EXPECT_EQ(data->PlayerCoins(), 107.0f);

    Click("BonusButton");
    // The offer goes at the press, before the advert has ended, so it cannot be taken twice.
    EXPECT_FALSE(Shown("BonusButton"));
    WatchShownAdvert();
    runner.AdvanceSeconds(0.6);  // the bonus burst lands
    EXPECT_EQ(data->PlayerCoins(), 107.0f + 7.0f * (bonus + 1));

    // Hiding and showing the panel never brings the used bonus back.
    Click("HideUIButton");
    EXPECT_TRUE(Shown("ShowUIButton"));
    EXPECT_FALSE(Shown("NextButton") || Shown("CoinsPanel"));
    Click("ShowUIButton");
    EXPECT_TRUE(Shown("NextButton") && Shown("CoinsPanel"));
    EXPECT_FALSE(Shown("BonusButton"));

    Click("NextButton");
    runner.Advance(1);
    EXPECT_EQ(world.activeSceneIndex(), 2);
    const GameData saved = Saved();
    EXPECT_EQ(saved.levelLeftOffIndex, 2);
    EXPECT_EQ(saved.playerCoins, 107.0f + 7.0f * (bonus + 1));
}

// Having no coins does not withdraw the offer, which then reads 0 whatever the multiplier; only an
// advert that cannot be shown does.
TEST_F(EndgameFlowTest, WinnerWithoutCoinsOrWithoutAReadyAdvert) {
    FinishRace(2, {.players = 1, .coins = 0});
    EXPECT_EQ(TextOf("BonusButtonText"), "WATCH VIDEO TO GET 0 MORE COINS");
    EXPECT_TRUE(Shown("BonusButton"));

    // No advert ready when the panel decides: no bonus, and hiding and showing keeps it away.
    LoadedAd<EndLevelBonusRewardedUnit>()->showable = false;
    // Racing the level again builds a new panel, which makes its own decision.
    FinishRace(2, {.players = 1, .coins = 3});
    EXPECT_FALSE(Shown("BonusButton"));
    // With the advert ready again, the hide and show below would bring the button up if showing
    // the panel decided anew.
    LoadedAd<EndLevelBonusRewardedUnit>()->showable = true;
    Click("HideUIButton");
    Click("ShowUIButton");
    EXPECT_FALSE(Shown("BonusButton"));
    EXPECT_TRUE(Shown("NextButton"));
}

TEST_F(EndgameFlowTest, LoserRetriesTheSameLevel) {
    // A known start value, so that the retry's count down from 5 to 4 can be seen.
    manager->GameCounter = 5;
    FinishRace(2, {.players = 2, .playerX = 40.0f, .botX = 60.0f, .coins = 4});
    EXPECT_EQ(level->GetPlayerPlacement(), 2);
    EXPECT_TRUE(Shown("RetryButton"));
    EXPECT_TRUE(Shown("HideUIButton"));
    EXPECT_TRUE(Shown("SkipLevelButton"));
    EXPECT_FALSE(Shown("NextButton") || Shown("BonusButton"));
    Click("HideUIButton");
    EXPECT_TRUE(Shown("SkipLevelButton")) << "hiding leaves the skip button as it was";
    Click("ShowUIButton");
    // A Ref turns false when its object is destroyed. The scene index is 2 before and after the
    // retry, so this is what proves the reload.
    engine::Ref<LevelManager> before(level);
    Click("RetryButton");
    EXPECT_EQ(manager->GameCounter, 4);
    runner.Advance(1);
    EXPECT_EQ(world.activeSceneIndex(), 2);
    EXPECT_FALSE(before) << "the level reloaded";
    EXPECT_TRUE(GameManager::Instance->Refs->LevelManager);
    EXPECT_EQ(Saved().levelLeftOffIndex, 2);
    // A loser keeps the 4 coins picked up.
    EXPECT_EQ(Saved().playerCoins, 4.0f);
}

TEST_F(EndgameFlowTest, SkipAdvertOnLevelThreeGoesToLevelFour) {
    // Both walkers are past the finish at 50, but the bot at 60 leads the player at 55, so the
    // player has lost.
    FinishRace(3, {.players = 2, .playerX = 55.0f, .botX = 60.0f});
    Click("SkipLevelButton");
    WatchShownAdvert();
    // No button follows the advert: closing it is enough to load the next level.
    EXPECT_EQ(world.activeSceneIndex(), 4);
    EXPECT_EQ(data->liveSaveData.levelLeftOffIndex, 4);
    EXPECT_EQ(Saved().levelLeftOffIndex, 4);
    EXPECT_EQ(analytics->Count(engine::AnalyticsSeverity::Info,
                               "@Tavlin Ad Manager: Level Skip Rewarded"),
              1);
}

TEST_F(EndgameFlowTest, LastLevelWonShowsTheMessageAndLeadsBackToLevelOne) {
    FinishRace(kScenes - 1, {.players = 1, .coins = 9});
    EXPECT_EQ(TextOf("NextButtonText"), "AGAIN");
    // Zero means that no bonus was drawn; on an earlier level a win gives at least 2.
    EXPECT_EQ(ui->decided(), 0);
    EXPECT_EQ(manager->RewardAmount, 0);
    EXPECT_TRUE(Shown("ExhaustedText"));
    EXPECT_TRUE(Shown("Level1Button"));
    EXPECT_FALSE(Shown("NextButton") || Shown("HideUIButton") || Shown("BonusButton"));
    Click("Level1Button");
    runner.Advance(1);
    EXPECT_EQ(world.activeSceneIndex(), 1);
    EXPECT_EQ(Saved().levelLeftOffIndex, 1);
}

TEST_F(EndgameFlowTest, LastLevelLostOffersRetryButNoSkip) {
    // Level 5 has no scene after it to skip to, so a loss here leaves only the retry.
    FinishRace(kScenes - 1, {.players = 2, .playerX = 10.0f, .botX = 60.0f});
    EXPECT_TRUE(Shown("RetryButton"));
    EXPECT_TRUE(Shown("HideUIButton"));
    EXPECT_FALSE(Shown("SkipLevelButton"));
}

TEST(EndgameBonusTest, TheDrawPicksTheRangeOfTheMultiplier) {
    struct Case {
        int a;
        int lo, hi;
    };
    // The cases sit on both sides of each band edge, such as 750 and 751, and around 666, a single
    // draw with a range of its own inside the lowest band.
    const Case cases[] = {{0, 2, 3},     {665, 2, 3},   {666, 50, 1000}, {667, 2, 3},
                          {750, 2, 3},   {751, 4, 10},  {870, 4, 10},    {871, 10, 19},
                          {990, 10, 19}, {991, 20, 49}, {1000, 20, 49}};
    engine::Random::Seed(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        int lo = 1 << 30, hi = -1;
        // Enough draws to meet both ends of a range: the widest, 50 to 1000, has 951 values, so
        // each comes up about 21 times if the draws are even.
        for (int i = 0; i < 20000; ++i) {
            const int m = EndgameUI::BonusForDraw(c.a);
            lo = std::min(lo, m);
            hi = std::max(hi, m);
        }
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
    }
}

}  // namespace
