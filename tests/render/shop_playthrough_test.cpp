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
#include <map>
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

    // Plays the shop script (or another); what the program printed is kept in `played`.
    void Play(const std::string& launcher, const std::string& extra,
              const std::string& script = INKSTRIDE_SHOP_SCRIPT) {
        const std::string cmd = "INKSTRIDE_DATA_DIR='" + (dir / "data").string() + "' " + launcher +
                                " '" + INKSTRIDE_PROGRAM + "' --frames 720 --seed 3 --script '" +
                                script + "' " + extra;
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

// Every file under `folder` (names relative to it) with its bytes.
std::map<std::string, std::string> FolderContents(const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[std::filesystem::relative(entry.path(), folder).string()] =
            std::string((std::istreambuf_iterator<char>(in)), {});
    }
    return files;
}

// Names every file of `before` that `now` lacks or holds other bytes in, and every file it adds.
void ExpectSameFiles(const std::map<std::string, std::string>& before,
                     const std::map<std::string, std::string>& now, const char* run) {
    for (const auto& [name, bytes] : before) {
        auto it = now.find(name);
        if (it == now.end()) {
            ADD_FAILURE() << run << ": " << name << " was moved or removed";
        } else {
            EXPECT_TRUE(it->second == bytes) << run << ": " << name << " changed";
        }
    }
    for (const auto& [name, bytes] : now)
        EXPECT_TRUE(before.contains(name)) << run << ": " << name << " was written";
}

// Two copies on one data folder: while the first runs, the second says so in one line and plays
// on without writing anything in the data folder or the cloud folder: it plays the whole shop
// script signed in to a cloud slot that has a sync tool's second version (no save, no consent
// answer, no analytics line, the versions left for the owner to settle), and a sign-in from its
// settings makes no player profile. Once the first is stopped (TERM, which lets it finish its own
// saves), the next copy owns the folder again.
TEST_F(ShopPlaythroughTest, ASecondCopyOnTheSameDataFolderPlaysWithoutSaving) {
    const std::string env = "INKSTRIDE_DATA_DIR='" + (dir / "data").string() + "' ";
    // Adverts that fail to load put lines in the analytics log.
    const std::string failingAds = "INKSTRIDE_AD_FAILURES=2";
    const std::filesystem::path cloud = dir / "data" / "cloud";
    const std::filesystem::path profile = cloud / "profile.json", asideProfile = dir / "profile";
    // A signed-in player who has played once: the cloud slot and the analytics log exist. The
    // consent answer is taken away so that each later copy is asked and plays its script.
    std::filesystem::create_directories(cloud);
    std::ofstream(profile) << R"({"displayName": "Ada"})";
    Play(failingAds, "--headless");
    std::filesystem::path slot;
    for (const auto& entry : std::filesystem::directory_iterator(cloud))
        if (entry.path().extension() == ".inkslot") slot = entry.path();
    ASSERT_FALSE(slot.empty()) << "the shop run mirrored its save to the cloud slot";
    ASSERT_TRUE(std::filesystem::exists(dir / "data" / "analytics.jsonl"));
    ASSERT_TRUE(std::filesystem::remove(dir / "data" / "consent.json"));
    // The first copy runs signed out, so it never opens the slot while the others play.
    std::filesystem::rename(profile, asideProfile);

    const std::filesystem::path firstOut = dir / "first.txt";
    std::string out;
    ASSERT_EQ(
        RunCommand(env + "'" + INKSTRIDE_PROGRAM +
                       "' --headless --realtime --verbose --frames 100000 > '" + firstOut.string() +
                       "' 2>&1 & echo $! > '" + (dir / "first.pid").string() + "'",
                   &out),
        0)
        << out;
    std::string pid;
    std::ifstream(dir / "first.pid") >> pid;
    ASSERT_FALSE(pid.empty());
    // The profile comes back only once the first copy has signed in (silently, as nobody) on
    // its first frame, however long its start takes on a busy machine: from then on it leaves
    // the cloud folder alone.
    auto firstSignedIn = [&] {
        std::ifstream in(firstOut);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        return text.find("Sign in status") != std::string::npos;
    };
    for (int i = 0; i < 1200 && !firstSignedIn(); ++i)
        ::usleep(50'000);
    ASSERT_TRUE(firstSignedIn()) << "the first copy started";
    ASSERT_TRUE(std::filesystem::exists(dir / "data" / "inkstride.lock"));
    std::filesystem::rename(asideProfile, profile);
    std::filesystem::copy_file(
        slot, cloud / (slot.stem().string() + ".sync-conflict-20240501-101010-ABCDEFG.inkslot"));
    const auto before = FolderContents(dir / "data");

    const std::filesystem::path report = dir / "report.json";
    Play(failingAds, "--headless --report '" + report.string() + "'");
    const std::string line = "another copy of the game is using";
    const std::size_t at = played.find(line);
    EXPECT_NE(at, std::string::npos) << played;
    EXPECT_EQ(played.find(line, at + 1), std::string::npos) << "said once\n" << played;
    EXPECT_NE(played.find("this copy runs without saving"), std::string::npos) << played;
    const nlohmann::json upgrade = ReadJson(INKSTRIDE_UPGRADE_FILE);
    const int base = upgrade["speedUpgradeBaseCost"],
              increase = upgrade["speedUpgradePriceIncreasePerLevel"];
    // It played the shop on the saved record (levels 2 and 3 bought) and kept it to itself.
    EXPECT_EQ(ReadJson(report)["playerCoins"], 1000 - 4 * base - 6 * increase) << played;
    ExpectSameFiles(before, FolderContents(dir / "data"), "the shop");

    std::filesystem::rename(profile, asideProfile);
    const auto withoutProfile = FolderContents(dir / "data");
    Play(failingAds, "--headless --report '" + report.string() + "'", INKSTRIDE_SETTINGS_SCRIPT);
    EXPECT_EQ(ReadJson(report)["settingsSignedInAs"].get<std::string>().empty(), false) << played;
    ExpectSameFiles(withoutProfile, FolderContents(dir / "data"), "the sign-in");
    std::filesystem::rename(asideProfile, profile);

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
