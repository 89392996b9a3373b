// Coins: only the player's walker picks up a course coin; the end-of-race burst
// counts the level's coins in after half a second of real time, whatever its
// size, flies its coins from in front of the photo to the coin counter and back
// into the pool, and gives them back at once when the level is left early.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include <fmt/format.h>

#include "engine/physics/Joint.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/drawing/ObjectCreator.h"
#include "game/frame/Pooler.h"
#include "game/race/EndgameCoinManager.h"
#include "game/level/HeadlessRace.h"
#include "game/walker/BotOperator.h"
#include "tests/game/course_fixture.h"

using namespace course_fixture;

namespace {

constexpr float kRealFrame = 1.0f / 60.0f;

using CoinTest = CourseLevelTest;

TEST_F(CoinTest, OnlyThePlayersWalkerPicksUpACourseCoin) {
    // A coin in each lane at the height a body passes, and one more where a loose
    // leg falls through.
    LoadLevel(2, [](engine::World& w) {
        Ground(w);
        BuildPieces(w, R"([
            {"kind": "coin", "name": "player coin", "position": [10, 1.2, 0], "speed": 90},
            {"kind": "coin", "name": "bot coin", "position": [10, 1.2, 4], "speed": 90},
            {"kind": "coin", "name": "box coin", "position": [10, 1.2, 8], "speed": 90},
            {"kind": "coin", "name": "leg coin", "position": [14, 1.2, 8], "speed": 90}])");
    });
    DWalker* player = Player({10, 2.5f, 0});
    DWalker* bot = Bot({10, 2.5f, 4});
    bot->gameObject().GetComponent<BotOperator>()->SetEnabled(false);
    engine::Rigidbody* box = WalkerSizedBox(world, {10, 2.5f, 8});
    Frames(1);
    level->player1 = player;
    level->player2 = bot;
    bot->mainBody->gameObject().SetTag("player2");
    // A leg as the leg builder makes it, let loose above its coin.
    engine::GameObject* leg = gm->Refs->ObjectCreator->Build(
        {{0, 0, 0}, {0.6f, 0.3f, 0}, {1.0f, 0.0f, 0}}, content->walker.objectCreatorSettings);
    ASSERT_NE(leg, nullptr);
    leg->GetComponent<engine::FixedJoint>()->SetEnabled(false);
    leg->transform().SetPosition({13.5f, 2.5f, 8});
    LetGo(player);
    LetGo(bot);

    Seconds(1.5);
    // Everything fell through its coin to the ground.
    for (float y : {player->mainBody->position().y, bot->mainBody->position().y, box->position().y,
                    leg->transform().position().y})
        EXPECT_LT(y, 0.6f);
    EXPECT_EQ(level->coinsCollectedThisLevel, 1);
    EXPECT_EQ(world.Find("player coin"), nullptr);
    EXPECT_NE(world.Find("bot coin"), nullptr);
    EXPECT_NE(world.Find("box coin"), nullptr);
    EXPECT_NE(world.Find("leg coin"), nullptr);
}

// Tall legs lift the body high over the coins its legs stride across: a coin
// takes a body that passes over it as high as drawn legs lift one, and no higher.
TEST_F(CoinTest, ACoinTakesABodyPassingOverItAsHighAsLegsLiftOne) {
    struct Case {
        const char* name;
        float x;
        float bodyY;  // the coins hang at 1.2, their ground at 0
        bool picked;
    };
    const Case cases[] = {{"on the ground", 10, 0.4f, true},
                          {"at the coin", 20, 1.2f, true},
                          {"on tall legs", 30, 4.5f, true},
                          {"far over it", 40, 7.0f, false}};
    LoadLevel(2, [&cases](engine::World& w) {
        Ground(w);
        std::string pieces = "[";
        for (const Case& c : cases)
            pieces += std::string(pieces.size() > 1 ? ", " : "") + R"({"kind": "coin", "name": ")" +
                      c.name + R"(", "position": [)" + std::to_string(c.x) +
                      R"(, 1.2, 0], "speed": 90})";
        BuildPieces(w, pieces + "]");
    });
    DWalker* player = Player({0, 3, 0});
    Frames(1);
    level->player1 = player;
    // The body is held (kinematic) and carried along at each height in turn.
    for (const Case& c : cases)
        for (float x = c.x - 3.0f; x <= c.x + 3.0f; x += 0.1f) {
            PlaceAt(player, x, c.bodyY);
            Frames(1);
        }
    int picked = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(world.Find(c.name) == nullptr, c.picked) << c.name;
        picked += c.picked;
    }
    EXPECT_EQ(level->coinsCollectedThisLevel, picked);
}

class BurstTest : public CourseLevelTest {
  protected:
    void SetUp() override {
        CourseLevelTest::SetUp();
        LoadLevel(1, [this](engine::World& w) {
            auto* lm = w.FindObjectOfType<LevelManager>(true);
            lm->coins_txt = w.CreateObject("Coins")->AddComponent<engine::Text>();
            CoinBurstContent burst;
            burst.spawnRadius = 1.5f;
            burst.spawnMarker = {0, 1, 5};
            manager = BuildEndgameCoinManager(w, *w.FindObjectOfType<engine::Camera>(true), burst,
                                              {0.8f, 0.97f});
            lm->endgameCoinManager = manager;
        });
        pool = gm->Pooler.Get();
        ASSERT_NE(pool, nullptr);
        queue = &pool->poolDictionary.at("coin r");
        poolSize = queue->size();
        ASSERT_EQ(poolSize, static_cast<std::size_t>(content->pools.at(0).poolSize));
        level->coinsCollectedThisLevel = 4;
        data->liveSaveData.playerCoins = 10;
        // As at the end of the race: the photo has frozen game time.
        engine::Time::SetTimeScale(0.0f);
    }
    void RealSeconds(double s) { runner.AdvanceSeconds(s, kRealFrame); }

    EndgameCoinManager* manager = nullptr;
    Pooler* pool = nullptr;
    const std::deque<engine::Ref<engine::GameObject>>* queue = nullptr;
    std::size_t poolSize = 0;
};

TEST_F(BurstTest, TheBurstCountsTheLevelsCoinsInAfterHalfASecondOfRealTimeWhateverItsSize) {
    struct Case {
        float spawnCount;
        std::size_t coins;
    } cases[] = {{0.0f, 0}, {2.5f, 3}, {20.0f, 20}};
    float balance = 10.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spawnCount);
        manager->spawnCount = c.spawnCount;
        manager->SpawnCoins();
        const auto burst = manager->waitingCoins();
        ASSERT_EQ(burst.size(), c.coins);
        EXPECT_EQ(queue->size(), poolSize - c.coins);
        const glm::vec3 m = manager->spawnMarker->position();
        for (const auto& coin : burst) {
            ASSERT_TRUE(coin && coin->activeSelf());
            const glm::vec3 p = coin->transform().position();
            EXPECT_EQ(p.x, m.x);
            EXPECT_GE(p.y, m.y);  // the marker's height times 1 to 1.5
            EXPECT_LE(p.y, m.y * 1.5f + 1e-4f);
            EXPECT_LE(std::abs(p.z - m.z), 1.5f + 1e-4f);
        }
        RealSeconds(0.45);
        EXPECT_EQ(data->liveSaveData.playerCoins, balance) << "not before half a second";
        EXPECT_EQ(manager->waitingCoins().size(), c.coins);
        RealSeconds(0.1);
        balance += 4.0f;
        EXPECT_EQ(data->liveSaveData.playerCoins, balance);
        EXPECT_TRUE(manager->waitingCoins().empty());
        RealSeconds(2.0);  // the longest flight and the count-up are over
        EXPECT_EQ(level->coins_txt->text, std::to_string(static_cast<int>(balance)));
        EXPECT_EQ(queue->size(), poolSize) << "every coin flew home to the pool";
        const glm::vec3 target = manager->gatheringTarget->position();
        for (const auto& coin : burst) {
            ASSERT_TRUE(coin);
            EXPECT_FALSE(coin->activeSelf());
            EXPECT_LT(glm::distance(coin->transform().position(), target), 1e-3f);
        }
    }
}

TEST_F(BurstTest, LeavingTheLevelWithinHalfASecondGivesTheBurstBackAtOnce) {
    manager->spawnCount = 5;
    manager->SpawnCoins();
    const auto burst = manager->waitingCoins();
    RealSeconds(0.3);
    manager->CollectRemainingCoins();
    ASSERT_EQ(burst.size(), 5u);
    EXPECT_EQ(queue->size(), poolSize);
    for (const auto& coin : burst)
        EXPECT_FALSE(coin->activeSelf());
    world.LoadScene(0);
    RealSeconds(2.5);
    EXPECT_EQ(queue->size(), poolSize) << "none of them came back a second time";
    for (const auto& coin : burst) {
        ASSERT_TRUE(coin) << "pooled coins outlive the level";
        EXPECT_FALSE(coin->activeSelf());
    }
    // Back at the end of the queue, in the burst's order.
    for (std::size_t i = 0; i < burst.size(); ++i)
        EXPECT_EQ((*queue)[poolSize - burst.size() + i].Get(), burst[i].Get());
}

// In a real level the burst shows in front of the end-of-race photo, taken from
// either side, and flies to the balance's coin, wherever the window shows it: the window
// here is resized after the level is built, as a player turning the phone would.
TEST(LevelBurstTest, TheBurstShowsInThePhotoAndGathersUnderTheBalancesCoin) {
    auto content = std::make_shared<const GameContent>(LoadGameContent(ContentFolder()));
    std::set<int> sides;
    struct Window {
        int w, h;
    };
    const Window windows[] = {{540, 960}, {1920, 1080}, {960, 960}};
    std::uint64_t seed = 0;
    for (const Window& window : windows)
        for (int take = 0; take < 2; ++take) {
            ++seed;
            SCOPED_TRACE(fmt::format("{}x{} seed {}", window.w, window.h, seed));
            engine::Screen::SetSize(540, 960);
            HeadlessRaceOptions o;
            o.level = 1;
            o.bots = false;
            o.seed = seed;
            o.playerStroke = content->legs.records[0].worldPositions;
            HeadlessRace race(content, o);
            race.StepFrame();
            engine::Screen::SetSize(window.w, window.h);
            ASSERT_TRUE(race.Run().finished);
            LevelManager* lm = race.level();
            ASSERT_TRUE(lm && lm->endgameCoinManager);
            ASSERT_GT(lm->coinsCollectedThisLevel, 0) << "level 1 has coins on the player's way";
            const EndgameCoinManager& burst = *lm->endgameCoinManager;
            ASSERT_EQ(burst.waitingCoins().size(),
                      static_cast<std::size_t>(std::ceil(content->levels[0].coinBurst.spawnCount)));
            const engine::Camera* camera = engine::Camera::main();
            ASSERT_NE(camera, nullptr);
            sides.insert(static_cast<int>(std::lround(camera->transform().eulerAngles().y)));
            for (const auto& coin : burst.waitingCoins()) {
                const glm::vec3 v = camera->WorldToViewportPoint(coin->transform().position());
                EXPECT_GT(v.z, camera->nearClipPlane);
                EXPECT_GT(v.x, 0.05f);
                EXPECT_LT(v.x, 0.95f);
                EXPECT_GT(v.y, 0.05f);
                EXPECT_LT(v.y, 0.95f);
            }
            // Once they set off, the gathering point sits under the middle of the balance's coin.
            for (int i = 0; i < 60 && !burst.waitingCoins().empty(); ++i)
                race.StepFrame();
            ASSERT_TRUE(burst.waitingCoins().empty()) << "the coins never set off";
            engine::GameObject* icon = race.world().Find("CoinsIcon");
            ASSERT_TRUE(icon && icon->activeInHierarchy());
            const glm::vec2 middle =
                icon->GetComponent<engine::RectTransform>()->ScreenBounds().center();
            const glm::vec3 s = camera->WorldToScreenPoint(burst.gatheringTarget->position());
            EXPECT_NEAR(s.x, middle.x, 1.0f);
            EXPECT_NEAR(s.y, middle.y, 1.0f);
            EXPECT_GT(s.z, camera->nearClipPlane);
        }
    engine::Screen::SetSize(540, 960);
    EXPECT_EQ(sides.size(), 2u) << "the photo was taken from both sides";
}

}  // namespace
