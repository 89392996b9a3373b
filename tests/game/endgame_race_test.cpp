// A real level raced to its end headless, with the desktop's own advert network and screens:
// the winner watches the bonus advert to its end, the balance grows by the offer, and the next
// level loads.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsContent.h"
#include "game/ads/DesktopServiceScreens.h"
#include "game/ads/TavlinAdManager.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"
#include "game/race/EndgameUI.h"
#include "game/race/LevelManager.h"
#include "game/content/ContentLoader.h"
#include "game/level/HeadlessRace.h"
#include "tests/game/desktop_race_fixture.h"

namespace {

class EndgameRaceTest : public DesktopRaceTest {
  protected:
    bool Shown(engine::World& world, const std::string& name) const {
        engine::GameObject* o = world.Find(name);
        return o != nullptr && o->activeInHierarchy();
    }
    void Press(engine::World& world, const std::string& name) {
        engine::GameObject* o = world.Find(name);
        ASSERT_TRUE(o && o->activeInHierarchy()) << name << " is not on the screen";
        o->GetComponent<engine::Button>()->Press();
    }
};

TEST_F(EndgameRaceTest, WinLevelOneWatchTheBonusToItsEndAndGoToLevelTwo) {
    auto content = std::make_shared<GameContent>(LoadGameContent(ContentFolder()));
    ASSERT_FALSE(content->legs.records.empty());
    HeadlessRaceOptions options;
    options.level = 1;
    options.bots = false;
    options.playerStroke = content->legs.records[0].worldPositions;
    HeadlessRace race(content, options);
    engine::World& world = race.world();
    BuildAdManagerObject(world);
    BuildDesktopServiceScreens(world, adverts, consent);
    ASSERT_NE(TavlinAdManager::Instance, nullptr);

    // The payout of the level's coins rides on the end-of-race coin burst of the level scene.
    if (!race.level() || !race.level()->endgameCoinManager)
        GTEST_SKIP() << "the level scene has no end-of-race coin burst yet";

    // The walker picks up the coins on its way, and five more as coins on the course report
    // them.
    ASSERT_TRUE(StepUntil(
        race, [&] { return race.level() && race.level()->gameState == GameState::Playing; },
        60 * 30));
    for (int i = 0; i < 5; ++i)
        race.level()->PickedCoin();
    const HeadlessRaceResult result = race.Run();
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.placing, 1);
    const int coins = race.level()->coinsCollectedThisLevel;
    ASSERT_GE(coins, 5);
    const float picked = static_cast<float>(coins);

    PersistentData* data = GameManager::Instance->PersistentData.Get();
    ASSERT_TRUE(StepUntil(
        race, [&] { return Shown(world, "BonusButton"); }, 60));
    EndgameUI* ui = race.level()->endgameUIPanel->GetComponent<EndgameUI>();
    const int bonus = ui->decided();
    EXPECT_EQ(world.Find("BonusButtonText")->GetComponent<engine::Text>()->text,
              fmt::format("WATCH VIDEO TO GET {} MORE COINS", coins * (bonus + 1)));
    ASSERT_TRUE(StepUntil(
        race, [&] { return data->PlayerCoins() == picked; }, 60));

    Press(world, "BonusButton");
    ASSERT_TRUE(StepUntil(
        race, [&] { return Shown(world, "AdvertPanel"); }, 5));
    EXPECT_TRUE(Shown(world, "AdvertSkipButton"));
    ASSERT_TRUE(StepUntil(
        race, [&] { return Shown(world, "AdvertCloseButton"); }, 60 * 6));
    EXPECT_EQ(data->PlayerCoins(), picked) << "paid when the app comes back";
    Press(world, "AdvertCloseButton");
    ASSERT_TRUE(StepUntil(
        race, [&] { return data->PlayerCoins() == picked + picked * (bonus + 1); }, 120));
    // The counter counts the second burst in over a second.
    for (int i = 0; i < 70; ++i)
        race.StepFrame();
    EXPECT_EQ(race.level()->coins_txt->text, fmt::format("{}", coins + coins * (bonus + 1)));

    Press(world, "NextButton");
    ASSERT_TRUE(StepUntil(
        race, [&] { return world.activeSceneIndex() == 2; }, 5));
    auto saved = data->ByteArrayToClass(ReadFileBytes(data->SaveFilePath()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->levelLeftOffIndex, 2);
    EXPECT_EQ(saved->playerCoins, picked + picked * (bonus + 1));
}

}  // namespace
