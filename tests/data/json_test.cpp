// The save record's JSON form, used by the save tool.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/data/GameDataFormat.h"
#include "game/data/GameDataJson.h"

namespace {

using json = nlohmann::ordered_json;

// The two records are compared as encoded bytes rather than field by field, so a difference that
// == would hide still fails the test.
TEST(DataJson, DumpAndWriteGiveBackTheSameBytes) {
    GameData d;
    d.TotalTimePlayed = TimeSpan{123'456'789};
    d.playerCoins = 0.1f;
    // Negative zero equals zero under ==, so only the byte comparison at the end can tell whether
    // the sign survived the text.
    d.stabilitySliderValue = -0.0f;
    d.boughtItems = Int64List(16);
    d.boughtItems->Add(9'007'199'254'740'993);  // not representable as a double
    d.lastTimeBlueCaseOpenWithAdClaimed = -5;

    // Through text, as the tool does it.
    json parsed = json::parse(GameDataToJson(d).dump());
    GameData back;
    std::string error;
    ASSERT_TRUE(GameDataFromJson(parsed, back, error)) << error;
    EXPECT_EQ(GameDataToBytes(back), GameDataToBytes(d));
}

TEST(DataJson, PlainArrayOfIdsAndMissingFields) {
    GameData d;
    std::string error;
    ASSERT_TRUE(GameDataFromJson(
        json::parse(R"({"playerCoins": 150, "boughtItems": [5, 6, 7, 8, 9]})"), d, error))
        << error;
    EXPECT_EQ(d.playerCoins, 150.0f);
    ASSERT_TRUE(d.boughtItems);
    EXPECT_EQ(d.boughtItems->ToVector(), (std::vector<std::int64_t>{5, 6, 7, 8, 9}));
    // The JSON gives no capacity here, so the list must end up as if the ids had been added one at
    // a time: 8 slots for 5 ids, and a version that went up once per add.
    EXPECT_EQ(d.boughtItems->Capacity(), 8);  // as five adds leave it
    EXPECT_EQ(d.boughtItems->Version(), 5);
    EXPECT_EQ(d.levelLeftOffIndex, 0);

    // The same record is reused on purpose: it still holds the five ids, so null has to clear the
    // list and not merely leave it alone.
    ASSERT_TRUE(GameDataFromJson(json::parse(R"({"boughtItems": null})"), d, error));
    EXPECT_FALSE(d.boughtItems);
}

TEST(DataJson, TheLargestListAcceptedStillReadsBack) {
    GameData d;
    std::string error;
    // One id with the largest capacity: the stored capacity, not the number of items, is what
    // meets the limit.
    const std::string text = R"({"boughtItems": {"items": [7], "capacity": )" +
                             std::to_string(kMaxStoredListCapacity) + "}}";
    ASSERT_TRUE(GameDataFromJson(json::parse(text), d, error)) << error;
    // Going on through the binary form ties the two limits together. If the JSON side accepted
    // more than the decoder does, the tool could write a save that no longer loads.
    const GameDataDecodeResult back = DecodeGameData(GameDataToBytes(d));
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(back.data->boughtItems->Capacity(), kMaxStoredListCapacity);
}

TEST(DataJson, RefusesWhatIsNotARecord) {
    // Several entries sit just past a limit: 4294967296 is 2^32, one more than 32 bits hold,
    // 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit count, and 1e300 is beyond
    // the range of a float. A capacity of 1 cannot hold the two items given with it.
    const char* bad[] = {
        R"([])",
        R"({"playerCoinz": 1})",
        R"({"levelLeftOffIndex": 4294967296})",
        R"({"levelLeftOffIndex": 1.5})",
        R"({"reviewedAlready": 1})",
        R"({"playerCoins": 1e300})",
        R"({"boughtItems": [1, "2"]})",
        R"({"boughtItems": {"items": [1, 2], "capacity": 1}})",
        R"({"boughtItems": {"capacity": 4}})",
        R"({"TotalTimePlayed": 18446744073709551615})",
        // Lists the save reader refuses (larger than a save file may be), refused before anything
        // is allocated or written.
        R"({"boughtItems": {"items": [1], "capacity": 2147483647}})",
        R"({"boughtItems": {"items": [1], "capacity": 140000}})",
    };
    for (const char* text : bad) {
        GameData d;
        std::string error;
        EXPECT_FALSE(GameDataFromJson(json::parse(text), d, error)) << text;
        // A refusal must also say why, since the caller has only this text to show.
        EXPECT_FALSE(error.empty()) << text;
    }
}

}  // namespace
