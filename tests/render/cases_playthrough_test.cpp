// The loot cases played by the real program from a record with coins: the first visit opens the
// coin case, watches its advert for a second opening and claims a new skin from the skin case;
// the return visit, four hours later on the shifted clock, opens the coin case again and sells a
// skin the player owns already.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "tests/render/run_command.h"
#include "tests/render/save_record.h"

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;

class CasesPlaythroughTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("inkstride-cases-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "data");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Save() const { return (dir / "data" / "gamedata.sav").string(); }

    // Writes the save file from a record.
    void WriteRecord(const nlohmann::json& record) {
        const std::string json = (dir / "record.json").string();
        std::ofstream(json) << record.dump();
        std::string out;
        ASSERT_EQ(RunCommand(std::string("'") + INKSTRIDE_SAVE_TOOL + "' write '" + json + "' '" +
                                 Save() + "'",
                             &out),
                  0)
            << out;
    }
    // The save file as a record.
    nlohmann::json ReadRecord() {
        std::string out;
        EXPECT_EQ(
            RunCommand(std::string("'") + INKSTRIDE_SAVE_TOOL + "' dump '" + Save() + "'", &out), 0)
            << out;
        return nlohmann::json::parse(out, nullptr, false);
    }
    void Play(const std::string& launcher, const std::string& script, const std::string& extra,
              const std::string& env = "") {
        const std::string cmd = "INKSTRIDE_DATA_DIR='" + (dir / "data").string() + "' " + env +
                                " " + launcher + " '" + INKSTRIDE_PROGRAM +
                                "' --frames 1800 --seed 3 --script '" + script + "' " + extra;
        std::string out;
        EXPECT_EQ(RunCommand(cmd, &out), 0) << out;
    }
    // The sums of two coin case payouts.
    static bool IsTwoPayouts(int coins) {
        const int piles[] = {50, 60, 75, 100, 125, 200, 250, 500};
        for (int a : piles)
            for (int b : piles)
                if (a + b == coins) return true;
        return false;
    }
    static bool IsPayout(int coins) {
        const std::set<int> piles = {50, 60, 75, 100, 125, 200, 250, 500};
        return piles.count(coins) > 0;
    }

    std::filesystem::path dir;
};

TEST_F(CasesPlaythroughTest, FirstVisitThenReturnFourHoursLaterHeadless) {
    WriteRecord(FreshSaveRecord(400.0f));
    Play("", INKSTRIDE_FIRST_SCRIPT, "--headless");
    const nlohmann::json first = ReadRecord();
    ASSERT_FALSE(first.is_discarded());
    // Two coin case payouts, one skin case paid for, one new skin claimed.
    const float coins = first["playerCoins"];
    EXPECT_TRUE(IsTwoPayouts(static_cast<int>(coins) - 400 + 120)) << coins;
    ASSERT_EQ(first["boughtItems"]["items"].size(), 1u);
    const std::int64_t opened = first["lastTimeDailyCoinCaseOpened"];
    const std::int64_t advert = first["lastTimeDailyCoinCaseOpenWithAdClaimed"];
    EXPECT_GT(opened, 0);
    EXPECT_GE(advert, opened) << "the advert was asked for after the free opening";
    EXPECT_EQ(first["lastTimeBlueCaseOpenWithAdClaimed"], 0);

    // Back four hours and five minutes later, owning every skin of the case.
    nlohmann::json record = first;
    nlohmann::json all = nlohmann::json::array();
    for (int id : {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 2001, 2002, 2003, 2004,
                   2005, 2006, 2007, 2008, 2009})
        all.push_back(id);
    record["boughtItems"] = {{"items", all}, {"capacity", 18}, {"version", 18}};
    WriteRecord(record);
    Play("", INKSTRIDE_RETURN_SCRIPT, "--headless", "INKSTRIDE_CLOCK_OFFSET=14700");
    const nlohmann::json second = ReadRecord();
    ASSERT_FALSE(second.is_discarded());
    const std::int64_t reopened = second["lastTimeDailyCoinCaseOpened"];
    EXPECT_GE(reopened - opened, 14700 * kTicksPerSecond) << "opened again on the shifted clock";
    EXPECT_EQ(second["boughtItems"]["items"].size(), 18u) << "sold, not claimed again";
    // One payout, a case paid for, and a skin sold back for its tier's value.
    const int change = static_cast<int>(static_cast<float>(second["playerCoins"]) - coins) + 120;
    bool explained = false;
    for (int value : {40, 70, 110, 200})
        explained = explained || IsPayout(change - value);
    EXPECT_TRUE(explained) << "balance changed by " << change - 120;
}

}  // namespace
