// The stored table of race hashes: every race of it, played now, ends with every body where the
// table says, and the table covers every level of the content with every case. A change meant to
// move results renews the table (README.md says how).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "game/content/ContentLoader.h"
#include "game/level/RaceHashes.h"

namespace {

// The content is loaded on the first call and kept in a function static, so every test and every
// played race shares one immutable copy.
std::shared_ptr<const GameContent> Content() {
    static const auto content =
        std::make_shared<const GameContent>(LoadGameContent(ContentFolder()));
    return content;
}

const nlohmann::json& Table() {
    static const nlohmann::json table = [] {
        std::ifstream in(INKSTRIDE_RACE_HASHES);
        // Parsing with exceptions off turns an unreadable or malformed file into a discarded value
        // that is not an object. TableLevels() reads this while tests are being registered, where
        // a throw would stop the whole program instead of failing one test.
        return nlohmann::json::parse(in, nullptr, false);
    }();
    return table;
}

// The level files of the table, in its order.
std::vector<std::string> TableLevels() {
    std::vector<std::string> levels;
    if (!Table().is_object() || !Table()["races"].is_array()) return levels;
    for (const nlohmann::json& row : Table()["races"]) {
        const std::string level = row.value("level", "");
        // Only neighbouring repeats collapse: rows a, a, b give a, b, but a, b, a would list a
        // twice, and gtest refuses two instances of the same name. Rows of one level must
        // therefore stay together.
        if (levels.empty() || levels.back() != level) levels.push_back(level);
    }
    return levels;
}

constexpr const char* kRenew =
    "; if the change is meant to move results, renew the table with inkstride-sim --race-hashes "
    "tests/game/fixtures/race_hashes.json and measure the playability table again";

TEST(RaceHashTest, TheTableHoldsEveryCaseOfEveryLevel) {
    ASSERT_TRUE(Table().is_object()) << INKSTRIDE_RACE_HASHES << " does not read";
    std::vector<std::string> want, got;
    for (const LevelContent& level : Content()->levels)
        for (const RaceHashCase& c : RaceHashCases())
            want.push_back(RaceHashRow(level, c, {}).at("level").get<std::string>() + " leg " +
                           std::to_string(c.leg) + " seed " + std::to_string(c.seed) +
                           (c.bots ? " with bots" : " alone"));
    for (const nlohmann::json& row : Table()["races"])
        got.push_back(row.value("level", "?") + " leg " + std::to_string(row.value("leg", -1)) +
                      " seed " + std::to_string(row.value("seed", 0)) +
                      (row.value("bots", true) ? " with bots" : " alone"));
    // Comparing whole vectors makes order and duplicates count as well as missing or extra rows.
    EXPECT_EQ(got, want) << "the table is not that of the content's levels" << kRenew;
}

class LevelRaceHashTest : public ::testing::TestWithParam<std::string> {};

TEST_P(LevelRaceHashTest, EveryRaceEndsWhereTheTableSays) {
    const std::string file = GetParam();
    // Scenes count from 1, so the level at index 0 is scene 1, and 0 is left to mean not found.
    int scene = 0;
    for (std::size_t i = 0; i < Content()->levels.size(); ++i)
        if (RaceHashRow(Content()->levels[i], {}, {}).at("level") == file)
            scene = static_cast<int>(i) + 1;
    ASSERT_GT(scene, 0) << file << " is in the table but not in the content" << kRenew;
    const LevelContent& level = Content()->levels[static_cast<std::size_t>(scene) - 1];
    int played = 0;
    for (const nlohmann::json& row : Table()["races"]) {
        if (row.value("level", "") != file) continue;
        const RaceHashCase c{row.at("leg").get<int>(), row.at("seed").get<std::uint64_t>(),
                             row.at("bots").get<bool>()};
        const nlohmann::json now = RaceHashRow(level, c, PlayRaceHashCase(Content(), scene, c));
        EXPECT_EQ(now.at("hash"), row.at("hash"))
            << file << " leg " << c.leg << " seed " << c.seed << ": stored " << row.dump()
            << ", now " << now.dump() << kRenew;
        ++played;
    }
    // Guards against a pass in which no row matched and nothing was compared.
    EXPECT_GT(played, 0);
}

// A race nobody draws leaves out the walkers' faces and the sight-line fade; every body still
// ends where the drawn race puts it (the authored levels, against the bots, with their mills,
// lifts and turntables).
TEST(RaceHashTest, ARaceThatIsNeverDrawnEndsWhereTheTableSays) {
    ASSERT_TRUE(Table().is_object()) << INKSTRIDE_RACE_HASHES << " does not read";
    int played = 0;
    for (std::size_t i = 0; i < Content()->levels.size(); ++i) {
        const LevelContent& level = Content()->levels[i];
        if (level.file.find("generated") != std::string::npos) continue;
        // One case per level is enough here, the first; the test above plays them all.
        const RaceHashCase c = RaceHashCases().front();
        for (const nlohmann::json& row : Table()["races"]) {
            if (row.value("level", "") != RaceHashRow(level, c, {}).at("level") ||
                row.value("leg", -1) != c.leg || row.value("seed", 0ull) != c.seed ||
                row.value("bots", false) != c.bots)
                continue;
            const HeadlessRaceResult undrawn =
                PlayRaceHashCase(Content(), static_cast<int>(i) + 1, c, false);
            EXPECT_EQ(RaceHashRow(level, c, undrawn).at("hash"), row.at("hash"))
                << level.name << " undrawn ends elsewhere than drawn";
            ++played;
        }
    }
    // Levels and rows are skipped silently above, so this floor keeps the test from passing on too
    // few races.
    EXPECT_GE(played, 13);
}

// gtest accepts only letters, digits and underscores in a name: "a-b.json" becomes "a_b". Files
// that differ only in punctuation or extension would collide.
std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param.substr(0, info.param.rfind('.'));
    // The cast matters because isalnum is undefined for negative char values.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name.empty() ? "unnamed" : name;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelRaceHashTest, ::testing::ValuesIn(TableLevels()), TestName);
// An unreadable table yields no levels, which gtest would otherwise report as an uninstantiated
// suite; TheTableHoldsEveryCaseOfEveryLevel already fails with the clearer message.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LevelRaceHashTest);

}  // namespace
