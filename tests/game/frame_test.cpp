// The game frame: the long-lived manager, its shared waits and the object pool.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "engine/core/FrameLoop.h"
#include "engine/core/World.h"
#include "engine/platform/DataFolder.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "game/frame/GameManager.h"
#include "game/frame/Pooler.h"
#include "game/level/LoadingScene.h"

using namespace engine;

namespace {

// Each test starts with its own temporary data folder, a two-scene world and the loading scene one
// frame old, so GameManager::Instance can be used at once. runner is built from world, so it must
// stay declared after it.
class FrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Never the player's own data folder.
        dataDir = std::filesystem::temp_directory_path() /
                  ("inkstride-frame-test-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The process id keeps parallel runs apart and the test name keeps tests apart. A leftover
        // folder of the same name is cleared first, and removing a missing one is no error.
        std::filesystem::remove_all(dataDir);
        engine::SetDataFolder(dataDir);
        // A scene's place in this list is its index: 0 is the loading scene, 1 the level. The
        // level creates one plain object and no manager, so a manager found there has come through
        // the load.
        world.SetScenes({{"Loading", BuildLoadingScene},
                         {"Level", [](World& w) { w.CreateObject("level stuff"); }}});
        world.LoadSceneNow(0);
        runner.Step(1.0 / 60.0);
    }
    void TearDown() override { std::filesystem::remove_all(dataDir); }
    std::filesystem::path dataDir;
    World world;
    FrameRunner runner{world};
};

TEST_F(FrameTest, ManagerSurvivesLoadsAndADuplicateRemovesItself) {
    GameManager* first = GameManager::Instance;
    ASSERT_NE(first, nullptr);
    Ref<::Pooler> pooler = first->Pooler;
    EXPECT_EQ(world.targetFrameRate, 60);
    world.LoadScene(1);
    runner.Step(1.0 / 60.0);
    EXPECT_EQ(GameManager::Instance, first);
    // Loading the first scene again brings a second manager, which goes.
    world.LoadScene(0);
    // Two frames pass before counting, so that the load and the removal of the second manager are
    // both over.
    runner.Advance(2);
    EXPECT_EQ(GameManager::Instance, first);
    EXPECT_EQ(world.FindObjectsOfType<GameManager>().size(), 1u);
    EXPECT_EQ(world.FindObjectsOfType<::Pooler>().size(), 1u);
    EXPECT_EQ(first->Pooler, pooler);
}

// While the loading scene waits for its quarter second, its bar fills with the wait and the
// hero's legs turn; then the level opens (scene 1 for a new player).
TEST_F(FrameTest, TheLoadingSceneShowsItsWaitAndOpensTheLevel) {
    GameObject* fillObject = world.Find("LoadingFill", true);
    GameObject* leg = world.Find("FrontLeg", true);
    ASSERT_NE(fillObject, nullptr);
    ASSERT_NE(leg, nullptr);
    const Image* fill = fillObject->GetComponent<Image>();
    EXPECT_EQ(fill->type, Image::Type::Filled);
    float last = fill->fillAmount;
    const glm::quat firstTurn = leg->transform().localRotation();
    // One frame of a sixtieth is about 0.017 s of the 0.25 s wait, so the bar should stand near
    // 0.07.
    EXPECT_GT(last, 0.0f);
    EXPECT_LT(last, 0.2f);
    for (int frame = 0; frame < 10; ++frame) {
        runner.Step(1.0 / 60.0);
        EXPECT_GT(fill->fillAmount, last) << "frame " << frame;
        last = fill->fillAmount;
    }
    // Eleven frames are about 0.18 s, or 0.73 of the wait: the bar is well filled, but scene 0 is
    // still the active one below.
    EXPECT_GT(last, 0.6f);
    EXPECT_LE(last, 1.0f);
    // A sixth of a second at the legs' pace is a turn of more than 30 degrees.
    EXPECT_LT(std::abs(glm::dot(firstTurn, leg->transform().localRotation())), 0.99f);
    EXPECT_EQ(world.activeSceneIndex(), 0);
    runner.Advance(30);
    EXPECT_EQ(world.activeSceneIndex(), 1);
}

TEST_F(FrameTest, SharedWaitsAreOnTheirClocks) {
    YieldPool& y = *GameManager::Instance->YieldPool;
    const float game[] = {y.yielder_pointone.seconds, y.yielder_half.seconds,
                          y.yielder_one.seconds,      y.yielder_two.seconds,
                          y.yielder_five.seconds,     y.yielder_ten.seconds};
    const float real[] = {y.yielder_real_pointone.seconds, y.yielder_real_half.seconds,
                          y.yielder_real_one.seconds, y.yielder_real_30_sec.seconds,
                          y.yielder_real_20_sec.seconds};
    // The values are compared position by position, so each expected list follows the order of its
    // array; in the real-time one 30 comes before 20.
    EXPECT_EQ(std::vector<float>(std::begin(game), std::end(game)),
              (std::vector<float>{0.1f, 0.5f, 1, 2, 5, 10}));
    EXPECT_EQ(std::vector<float>(std::begin(real), std::end(real)),
              (std::vector<float>{0.1f, 0.5f, 1, 30, 20}));

    // yielder_five at time scale 0 does not resume; yielder_real_half does.
    bool five = false, half = false;
    // The coroutine keeps the reference and the pointer, not copies, so the wait and the flag must
    // outlive the routine.
    auto wait5 = [](const WaitForSeconds& w, bool* d) -> Routine {
        co_await w;
        *d = true;
    };
    auto waitHalf = [](const WaitForSecondsRealtime& w, bool* d) -> Routine {
        co_await w;
        *d = true;
    };
    GameManager::Instance->StartRoutine(wait5(y.yielder_five, &five));
    GameManager::Instance->StartRoutine(waitHalf(y.yielder_real_half, &half));
    Time::SetTimeScale(0.0f);
    // Ten seconds would be enough for both waits if both ran on real time; only the half-second
    // one may end.
    runner.AdvanceSeconds(10.0);
    EXPECT_FALSE(five);
    EXPECT_TRUE(half);
    Time::SetTimeScale(1.0f);
    // The five seconds start counting only now, as no game time passed at scale 0; the extra 0.1
    // is margin.
    runner.AdvanceSeconds(5.1);
    EXPECT_TRUE(five);
}

class PoolTest : public FrameTest {
  protected:
    // Swaps the pool list of the manager's own Pooler and fills it by hand, because SetUp has
    // already stepped the first frame. The returned reference belongs to the manager.
    Pooler& MakePools(std::vector<Pool> pools) {
        Pooler& p = *GameManager::Instance->Pooler;
        p.poolList->pools = std::move(pools);
        p.OnFirstFrame();  // refill as the first frame does
        return p;
    }
    static Template Coin() {
        return {"coin r", [](GameObject& root) { root.transform().SetPosition({1, 2, 3}); }};
    }
};

TEST_F(PoolTest, FillMakesInactiveCopiesNamedLikeTheTemplate) {
    // The gem template has no build function, so a name alone must be enough to fill a pool.
    Pooler& p = MakePools({{Coin(), 3}, {{"gem", nullptr}, 1}});
    EXPECT_EQ(p.GetQueNames(), (std::vector<std::string>{"coin r", "gem"}));
    ASSERT_EQ(p.poolDictionary["coin r"].size(), 3u);
    for (auto& c : p.poolDictionary["coin r"]) {
        EXPECT_EQ(c->name(), "coin r");
        EXPECT_FALSE(c->activeSelf());
        EXPECT_EQ(c->transform().position(), glm::vec3(1, 2, 3));
    }
}

TEST_F(PoolTest, PullsAreFirstInFirstOutAndGrowWhenEmpty) {
    Pooler& p = MakePools({{Coin(), 2}});
    GameObject* a = p.Pull("coin r");
    GameObject* b = p.Pull("coin r");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_FALSE(a->activeSelf());         // still inactive; the caller activates it
    GameObject* extra = p.Pull("coin r");  // more pulls than copies: one new copy each
    ASSERT_NE(extra, nullptr);
    EXPECT_TRUE(extra->transform().IsChildOf(&p.PoolExpansions->transform()));
    // b goes back before a, so first in, first out hands out b first; a stack would give a.
    p.Push("coin r", b);
    p.Push("coin r", a);
    EXPECT_EQ(p.Pull("coin r"), b);
    EXPECT_EQ(p.Pull("coin r"), a);
}

TEST_F(PoolTest, SizeZeroStartsEmptyAndFirstPullMakesOne) {
    Pooler& p = MakePools({{Coin(), 0}});
    EXPECT_TRUE(p.poolDictionary["coin r"].empty());
    GameObject* c = p.Pull("coin r");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->name(), "coin r");
    EXPECT_TRUE(c->transform().IsChildOf(&p.PoolExpansions->transform()));
}

TEST_F(PoolTest, UnknownNamesPullAndPushNothing) {
    Pooler& p = MakePools({{Coin(), 1}});
    EXPECT_EQ(p.Pull("nope"), nullptr);
    GameObject* stray = world.CreateObject("stray");
    p.Push("nope", stray);
    // count() looks without inserting, whereas operator[] on a standard map would itself add the
    // missing name.
    EXPECT_EQ(p.poolDictionary.count("nope"), 0u);
    EXPECT_EQ(p.poolDictionary["coin r"].size(), 1u);
}

TEST_F(PoolTest, PushAllCollectsActiveFillCopiesOnly) {
    Pooler& p = MakePools({{Coin(), 2}});
    GameObject* a = p.Pull("coin r");
    GameObject* b = p.Pull("coin r");
    a->SetActive(true);  // b was pulled but never activated
    GameObject* extra = p.Pull("coin r");
    extra->SetActive(true);  // expansions are not collected
    p.PushAll();
    EXPECT_FALSE(a->activeSelf());
    // Both fill copies were pulled, so the queue was empty before PushAll. Its single entry is a:
    // b was inactive and stays out.
    ASSERT_EQ(p.poolDictionary["coin r"].size(), 1u);
    EXPECT_EQ(p.poolDictionary["coin r"].front(), a);
    EXPECT_TRUE(extra->activeSelf());
    (void)b;
}

}  // namespace
