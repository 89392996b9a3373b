// The recorded play-through of level 1, replayed by the real program: from the
// first start (consent dialog) through the loading scene to a stroke drawn
// with the mouse on the board, the race, and the placing text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/render/run_command.h"

namespace {

class PlaythroughTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("inkstride-playthrough-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    nlohmann::json Play(const std::string& launcher, const std::string& extra,
                        const std::string& script = INKSTRIDE_SCRIPT, int frames = 1500) {
        const std::string report = (dir / "report.json").string();
        const std::string cmd = "INKSTRIDE_DATA_DIR='" + (dir / "data").string() + "' " + launcher +
                                " '" + INKSTRIDE_PROGRAM + "' --frames " + std::to_string(frames) +
                                " --seed 3 --script '" + script + "' --report '" + report + "' " +
                                extra;
        std::string out;
        const int code = RunCommand(cmd, &out);
        EXPECT_EQ(code, 0) << out;
        std::ifstream in(report);
        return nlohmann::json::parse(in, nullptr, false);
    }
    std::filesystem::path dir;
};

TEST_F(PlaythroughTest, DrawnLoopWinsLevelOneHeadless) {
    const nlohmann::json r = Play("", "--headless");
    ASSERT_FALSE(r.is_discarded());
    EXPECT_EQ(r["scene"], 1);
    EXPECT_EQ(r["gameState"], "Ended");
    EXPECT_EQ(r["placement"], "----------------------- \n #1 PLACE \n-------------------");
    EXPECT_EQ(r["timeScale"], 0.0);
}

TEST_F(PlaythroughTest, WatchingTheBonusAdvertPaysAndTheNextLevelOpens) {
    // The same race without the advert tells how many coins level 1 gave.
    const nlohmann::json plain = Play("", "--headless");
    ASSERT_FALSE(plain.is_discarded());
    const int coins = plain["coinsCollectedThisLevel"];
    ASSERT_GT(coins, 0);
    EXPECT_EQ(plain["playerCoins"], coins);
    std::filesystem::remove_all(dir / "data");

    const nlohmann::json r = Play("", "--headless", INKSTRIDE_BONUS_SCRIPT, 2100);
    ASSERT_FALSE(r.is_discarded());
    EXPECT_EQ(r["scene"], 2);
    EXPECT_EQ(r["levelLeftOffIndex"], 2);
    EXPECT_EQ(r["gameState"], "Pre");
    // The race's coins, then (bonus + 1) times them for the advert; the bonus is at least 2.
    const float balance = r["playerCoins"];
    EXPECT_GE(balance, 4.0f * static_cast<float>(coins));
    EXPECT_EQ(static_cast<int>(balance) % coins, 0);
}

TEST_F(PlaythroughTest, SameRunInTheWindowWithScreenshots) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
#ifdef INKSTRIDE_SANITIZED
    GTEST_SKIP() << "software GL under the sanitizers is too slow for a script on the real clock";
#endif
    const std::string shots[] = {(dir / "hint.png").string(), (dir / "race.png").string(),
                                 (dir / "end.png").string()};
    // The GL driver and the bus library keep allocations the leak checker would report.
    const nlohmann::json r =
        Play("ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x1024x24'",
             "--screenshot-at 1.5:'" + shots[0] + "' --screenshot-at 9:'" + shots[1] +
                 "' --screenshot-at 24:'" + shots[2] + "'");
    ASSERT_FALSE(r.is_discarded());
    EXPECT_EQ(r["gameState"], "Ended");
    EXPECT_EQ(r["placement"], "----------------------- \n #1 PLACE \n-------------------");
    for (const std::string& shot : shots)
        EXPECT_GT(std::filesystem::file_size(shot), 1000u) << shot;
}

}  // namespace
