// The shop played by the real program from a script: a record with 1,000 coins written by the
// save tool, two speed levels bought, the slider dragged to its lock, the shop closed; then on
// the loadout a body skin and a leg skin equipped and the screen closed with the back key. The
// save file after the run holds all of it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/render/run_command.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

namespace {

nlohmann::json ReadJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

class ShopPlaythroughTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("inkstride-shop-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "data");
        // A player on level 1 with coins to spend and four skins, none equipped.
        std::ofstream(dir / "record.json") << R"({"playerCoins": 1000, "levelLeftOffIndex": 1,
                   "boughtItems": [2007, 1004, 2004, 2001]})";
        std::string out;
        ASSERT_EQ(RunCommand(Tool("write '" + (dir / "record.json").string() + "' '" +
                                  Save().string() + "'"),
                             &out),
                  0)
            << out;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::filesystem::path Save() const { return dir / "data" / "gamedata.sav"; }
    static std::string Tool(const std::string& args) {
        return std::string("'") + INKSTRIDE_SAVE_TOOL + "' " + args;
    }

    // Plays the shop script; what the program printed is kept in `played`.
    void Play(const std::string& launcher, const std::string& extra) {
        const std::string cmd = "INKSTRIDE_DATA_DIR='" + (dir / "data").string() + "' " + launcher +
                                " '" + INKSTRIDE_PROGRAM + "' --frames 720 --seed 3 --script '" +
                                INKSTRIDE_SHOP_SCRIPT + "' " + extra;
        played.clear();
        EXPECT_EQ(RunCommand(cmd, &played), 0) << played;
    }
    std::string played;

    // The save file as the save tool reads it back, checked against what the script did.
    void ExpectBoughtAndEquipped() {
        std::string out;
        ASSERT_EQ(RunCommand(Tool("dump '" + Save().string() + "' > '" +
                                  (dir / "after.json").string() + "'"),
                             &out),
                  0)
            << out;
        const nlohmann::json after = ReadJson(dir / "after.json");
        ASSERT_FALSE(after.is_discarded());
        const nlohmann::json upgrade = ReadJson(INKSTRIDE_UPGRADE_FILE);
        const int base = upgrade["speedUpgradeBaseCost"];
        const int increase = upgrade["speedUpgradePriceIncreasePerLevel"];
        const int multiplier = upgrade["speedUpgradeMultiplier"];
        EXPECT_EQ(after["speedUpgradeLevel"], 2);
        EXPECT_EQ(after["speedSliderValue"], 2 * multiplier) << "the slider stopped at the lock";
        EXPECT_EQ(after["playerCoins"], 1000 - base - (base + increase));
        EXPECT_EQ(after["stabilityUpgradeLevel"], 0);
        EXPECT_EQ(after["currentBodySkin"], 2004);
        EXPECT_EQ(after["currentLegSkin"], 1004);
    }

    std::filesystem::path dir;
};

TEST_F(ShopPlaythroughTest, BuysSpeedLocksTheSliderAndEquipsSkinsHeadless) {
    Play("", "--headless");
    ExpectBoughtAndEquipped();
}

// Two copies on one data folder: while the first runs, the second says so in one line and plays
// the whole shop script without writing the save; once the first is stopped (TERM, which lets it
// finish its own saves), the next copy owns the folder again.
TEST_F(ShopPlaythroughTest, ASecondCopyOnTheSameDataFolderPlaysWithoutSaving) {
    const std::string env = "INKSTRIDE_DATA_DIR='" + (dir / "data").string() + "' ";
    const std::filesystem::path firstOut = dir / "first.txt";
    std::string out;
    ASSERT_EQ(RunCommand(env + "'" + INKSTRIDE_PROGRAM +
                             "' --headless --realtime --frames 100000 > '" + firstOut.string() +
                             "' 2>&1 & echo $! > '" + (dir / "first.pid").string() + "'",
                         &out),
              0)
        << out;
    std::string pid;
    std::ifstream(dir / "first.pid") >> pid;
    ASSERT_FALSE(pid.empty());
    // The first copy holds the lock once it has started.
    for (int i = 0; i < 100 && !std::filesystem::exists(dir / "data" / "inkstride.lock"); ++i)
        ::usleep(50'000);
    ::usleep(300'000);
    std::ifstream before(Save(), std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(before)), {});

    Play("", "--headless");
    const std::string line = "another copy of the game is using";
    const std::size_t at = played.find(line);
    EXPECT_NE(at, std::string::npos) << played;
    EXPECT_EQ(played.find(line, at + 1), std::string::npos) << "said once\n" << played;
    EXPECT_NE(played.find("this copy runs without saving"), std::string::npos) << played;
    std::ifstream after(Save(), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), saved)
        << "the second copy wrote nothing";
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / "consent.json"))
        << "its consent answer holds for its own run only";

    out.clear();
    EXPECT_EQ(RunCommand("kill -TERM " + pid + "; while kill -0 " + pid +
                             " 2>/dev/null; do sleep 0.05; done; cat '" + firstOut.string() + "'",
                         &out),
              0);
    EXPECT_NE(out.find("stopped by signal 15"), std::string::npos) << out;
    EXPECT_EQ(out.find("another copy"), std::string::npos) << "the first copy owned the folder";

    out.clear();
    EXPECT_EQ(RunCommand(env + "'" + INKSTRIDE_PROGRAM + "' --headless --frames 5", &out), 0);
    EXPECT_EQ(out.find("another copy"), std::string::npos) << "the folder is free again\n" << out;
}

TEST_F(ShopPlaythroughTest, SameRunInTheWindowWithScreenshots) {
    if (!HaveVirtualDisplay()) GTEST_SKIP() << "Xvfb is not installed";
    const std::string shop = (dir / "shop.png").string(), skins = (dir / "skins.png").string();
    Play("ASAN_OPTIONS=detect_leaks=0 " + OnOwnDisplay(),
         "--stepped-clock --draw-screenshots-only --screenshot-at 4.2:'" + shop +
             "' --screenshot-at 8:'" + skins + "'");
    ExpectBoughtAndEquipped();
    EXPECT_GT(std::filesystem::file_size(shop), 1000u);
    // The loadout's cards show pictures the game drew of each skin: the plain backdrops of the
    // leg and the body pictures are on screen (a card showing only the skin's pattern has none).
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(skins.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr) << skins;
    auto count = [&](int r, int g, int b) {
        int n = 0;
        for (int i = 0; i < width * height; ++i)
            n += std::abs(pixels[i * 3] - r) <= 2 && std::abs(pixels[i * 3 + 1] - g) <= 2 &&
                         std::abs(pixels[i * 3 + 2] - b) <= 2
                     ? 1
                     : 0;
        return n;
    };
    EXPECT_GT(count(219, 232, 245), 300) << "the leg picture's backdrop";
    EXPECT_GT(count(245, 235, 214), 600) << "the body pictures' backdrop";
    stbi_image_free(pixels);
}

}  // namespace
