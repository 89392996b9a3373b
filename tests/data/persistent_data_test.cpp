// The player's data: loading after each sign-in, choosing between the local and the cloud copy,
// saving with play time, the notifications, the vibration preference and damaged save files.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <deque>

#include "engine/platform/PreferenceStore.h"
#include "engine/time/Time.h"
#include "tests/data/DataFixture.h"

namespace {

using engine::LogLevel;
using engine::SavedGameRequestStatus;
using engine::SignInStatus;

using PlayerData = DataFixture;

// A tick is 100 ns: 15,000,000 of them make 1.5 s in the last test, so a millisecond is 10,000.
constexpr std::int64_t kMillisecond = 10'000;

TEST_F(PlayerData, FirstStartNotSignedInWithoutAFileKeepsTheInitialRecord) {
    // These values differ from a fresh record's, so a load that replaced the record with defaults
    // would show. Vibration starts at 0 for the same reason, as its default is 1.
    data->liveSaveData.playerCoins = 42;
    data->liveSaveData.levelLeftOffIndex = 3;
    data->vibration = 0;
    RunUntilLoaded();
    // A few more frames give a second announcement the chance to appear before the count is
    // checked.
    runner.Advance(3);

    EXPECT_EQ(initialized, 1);
    EXPECT_EQ(cloud->signInStatus, SignInStatus::Canceled);
    EXPECT_EQ(LogLines(LogLevel::Info, "@Google Save Games: Sign in status: Canceled"), 1);
    EXPECT_EQ(data->liveSaveData.playerCoins, 42);
    EXPECT_EQ(data->liveSaveData.levelLeftOffIndex, 3);
    ASSERT_TRUE(data->liveSaveData.boughtItems);  // the absent list has become an empty one
    EXPECT_TRUE(data->liveSaveData.boughtItems->empty());
    EXPECT_EQ(data->vibration, 1);  // nothing stored
    EXPECT_TRUE(services->opened.empty());
    // Loading alone must not create a save file.
    EXPECT_FALSE(std::filesystem::exists(data->SaveFilePath()));
}

struct ChoiceCase {
    const char* name;
    std::int64_t cloudExtra;  // cloud play time minus local play time, in ticks
    float expectedCoins;      // 10 = the local copy, 20 = the cloud copy
};

class CopyChoice : public DataFixture, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(CopyChoice, TheCopyWithMorePlayTimeWinsAndTheLocalOneOnATie) {
    // One hour and 123 ms, or 36,001,230,000 ticks. The cases move the cloud copy by only 10,000
    // ticks around this, so a comparison in whole seconds would call them all ties.
    const std::int64_t local = 3'600 * kTicksPerSecond + 123 * kMillisecond;
    WriteLocalSave(Record(10, local));
    services->slots["gamedata.sav"].data =
        GameDataToBytes(Record(20, local + GetParam().cloudExtra));
    // The cloud slot is opened only after a successful sign-in, so without this line the cloud
    // copy would never enter the choice.
    services->signInResults = {SignInStatus::Success};
    RunUntilLoaded();
    EXPECT_EQ(data->liveSaveData.playerCoins, GetParam().expectedCoins);
    EXPECT_EQ(services->opened, std::vector<std::string>{"gamedata.sav"});
    EXPECT_EQ(initialized, 1);
}

// The three cases pin the comparison down as strictly greater: at 0 extra ticks the local 10 coins
// stay, at +10,000 the cloud's 20 win, and at -10,000 the local 10 stay again.
INSTANTIATE_TEST_SUITE_P(PlayerData, CopyChoice,
                         ::testing::Values(ChoiceCase{"SamePlayTime", 0, 10},
                                           ChoiceCase{"CloudOneMillisecondMore", kMillisecond, 20},
                                           ChoiceCase{"CloudOneMillisecondLess", -kMillisecond,
                                                      10}),
                         [](const auto& c) { return std::string(c.param.name); });

// An empty open or read list scripts no failure: the choice test above sets neither and still gets
// the cloud copy. Each case therefore breaks a single stage, which is the open, the read, the
// missing content or the decoding.
struct FallbackCase {
    const char* name;
    std::deque<SavedGameRequestStatus> open, read;
    std::vector<std::uint8_t> slotBytes;
    bool warns;
};

class CloudFallback : public DataFixture, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(CloudFallback, TheLiveRecordStandsInForTheCloudCopy) {
    const GameData live = Record(77, 9 * kTicksPerSecond);
    // The live record has to be set before the load runs, because it is what stands in for the
    // cloud copy. With no local save written, it must come out unchanged.
    data->liveSaveData = live;
    services->signInResults = {SignInStatus::Success};
    services->openResults = GetParam().open;
    services->readResults = GetParam().read;
    // Indexing the map would create the slot, so it is touched only when the case has bytes to put
    // there.
    if (!GetParam().slotBytes.empty()) services->slots["gamedata.sav"].data = GetParam().slotBytes;
    RunUntilLoaded();
    EXPECT_EQ(data->liveSaveData, live);
    EXPECT_EQ(initialized, 1);
    // Only bytes that arrive and fail to decode are worth a warning. A failed request or an empty
    // slot must leave no warning of any kind in the log.
    EXPECT_EQ(log.Count(LogLevel::Warning) > 0, GetParam().warns);
}

INSTANTIATE_TEST_SUITE_P(
    PlayerData, CloudFallback,
    ::testing::Values(
        FallbackCase{"ReadFails", {}, {SavedGameRequestStatus::TimeoutError}, {}, false},
        FallbackCase{"OpenFails", {SavedGameRequestStatus::AuthenticationError}, {}, {}, false},
        FallbackCase{"EmptySlot", {}, {}, {}, false},
        FallbackCase{"BytesThatDoNotDecode", {}, {}, {1, 2, 3}, true}),
    [](const auto& c) { return std::string(c.param.name); });

// The live record has 9 s of play and the file 8 s. The live record takes the place of the
// unreadable cloud copy and then wins by the usual rule, so its 77 coins stay and the file's 5 are
// not loaded.
TEST_F(PlayerData, AFailedCloudReadLetsALiveRecordWithMorePlayTimeBeatTheFile) {
    data->liveSaveData = Record(77, 9 * kTicksPerSecond);
    WriteLocalSave(Record(5, 8 * kTicksPerSecond));
    services->signInResults = {SignInStatus::Success};
    services->readResults = {SavedGameRequestStatus::InternalError};
    RunUntilLoaded();
    EXPECT_EQ(data->liveSaveData.playerCoins, 77);
}

TEST_F(PlayerData, EverySignInResultLoadsPreferencesThenTheRecordInOrder) {
    // The stored 0 differs from the default of 1, so reading 0 later proves that the preference
    // came from the store.
    engine::PreferenceStore::Shared().SetInt("vibration", 0);
    engine::PreferenceStore::Shared().Save();
    WriteLocalSave(Record(10, kTicksPerSecond));
    // One result for each of the two sign-ins below. The first fails, so only the file with 10
    // coins counts; the second succeeds, and the cloud copy with 2 s of play beats the 1 s in the
    // file.
    services->signInResults = {SignInStatus::InternalError, SignInStatus::Success};
    services->slots["gamedata.sav"].data = GameDataToBytes(Record(30, 2 * kTicksPerSecond));

    std::vector<std::pair<int, float>> loads;  // vibration and coins at each announcement
    // The values are read inside the callback, so they show what a listener sees at the moment of
    // the announcement. Both the preference and the record must already be in place by then.
    data->onInitialized.Add(&loads, [&] {
        loads.emplace_back(data->vibration, data->liveSaveData.playerCoins);
        data->vibration = 7;  // so the second load must read the preference again
    });
    RunUntilLoaded(1);
    EXPECT_EQ(LogLines(LogLevel::Info, "@Google Save Games: Sign in status: InternalError"), 1);
    // A failed sign-in must not touch the cloud at all.
    EXPECT_TRUE(services->opened.empty());

    cloud->ManualAuthenticate();  // the settings screen's sign-in button
    RunUntilLoaded(2);
    runner.Advance(3);
    EXPECT_EQ(LogLines(LogLevel::Info, "@Google Save Games: Sign in status: Success"), 1);
    // The start signs in silently, and only the button may bring up the interactive form.
    EXPECT_EQ(services->signInModes,
              (std::vector<engine::SignInMode>{engine::SignInMode::Silent,
                                               engine::SignInMode::Interactive}));
    EXPECT_EQ(initialized, 2);
    EXPECT_EQ(loads, (std::vector<std::pair<int, float>>{{0, 10}, {0, 30}}));
}

TEST_F(PlayerData, SavesAddThePlayTimeToTheMillisecondAndReachTheCloud) {
    services->signInResults = {SignInStatus::Success};
    RunUntilLoaded();
    data->liveSaveData.TotalTimePlayed = TimeSpan{5 * kTicksPerSecond};

    // The clock is read just before the save because the first save adds the whole time since
    // startup. The expected value narrows it to float, since the sum has to match to the tick.
    const double start = engine::Time::realtimeSinceStartup();
    data->SaveFile();
    const std::int64_t first = data->liveSaveData.TotalTimePlayed.count();
    EXPECT_EQ(first,
              (5 * kTicksPerSecond) + TimeSpanFromSeconds(static_cast<float>(start)).count());
    runner.AdvanceSeconds(30.0);
    data->SaveFile();
    // The second save adds only what passed since the first, 30 s or 300,000,000 ticks. Adding the
    // time since startup again would count the earlier part twice.
    EXPECT_EQ(data->liveSaveData.TotalTimePlayed.count() - first, 30 * kTicksPerSecond);

    // The file holds the record; the cloud got the same bytes with the play time.
    auto onDisk = GameDataFromBytes(ReadFileBytes(data->SaveFilePath()));
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->TotalTimePlayed, data->liveSaveData.TotalTimePlayed);
    // The upload goes on over the following frames, so the commits are counted only after the loop
    // has run.
    runner.Advance(2);
    // Two saves make two commits, and the second, at index 1, is the one that matches the file as
    // it is now.
    ASSERT_EQ(services->commits.size(), 2u);
    EXPECT_EQ(services->commits[1].data, ReadFileBytes(data->SaveFilePath()));
    EXPECT_EQ(services->commits[1].update.playedTime, data->liveSaveData.TotalTimePlayed);
}

// No sign-in result is scripted, so the sign-in ends as Canceled, as in the first test.
TEST_F(PlayerData, NotSignedInSavesOnlyTheFile) {
    RunUntilLoaded();
    data->liveSaveData.playerCoins = 5;
    data->SaveFile();
    runner.Advance(2);
    EXPECT_TRUE(services->opened.empty());
    EXPECT_TRUE(services->commits.empty());
    auto onDisk = GameDataFromBytes(ReadFileBytes(data->SaveFilePath()));
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->playerCoins, 5);
}

TEST_F(PlayerData, SettersNotifyAndALoadDoesNot) {
    std::vector<float> coins;
    // Plain counters, because these two notifications carry no value. The coin notification passes
    // the new amount, which is why it is collected in a list.
    int speed = 0, stability = 0;
    data->OnPlayerCoinsUpdated.Add(this, [&](float v) { coins.push_back(v); });
    data->OnSpeedSliderUpdated.Add(this, [&] { ++speed; });
    data->OnStabilitySliderUpdated.Add(this, [&] { ++stability; });

    data->SetPlayerCoins(150);
    data->SetSpeedSliderValue(12);
    data->SetStabilitySliderValue(4);
    EXPECT_EQ(coins, std::vector<float>{150});
    EXPECT_EQ(data->PlayerCoins(), 150);
    EXPECT_EQ(data->SpeedSliderValue(), 12);
    EXPECT_EQ(data->StabilitySliderValue(), 4);
    EXPECT_EQ(speed, 1);
    EXPECT_EQ(stability, 1);

    // Every loaded value differs from the one set above, 999 against 150 and 3 against 12. The
    // load is therefore visible through the getters while the notification counts stay at one.
    GameData saved = Record(999, kTicksPerSecond);
    saved.speedSliderValue = 3;
    WriteLocalSave(saved);
    RunUntilLoaded();
    EXPECT_EQ(data->PlayerCoins(), 999);
    EXPECT_EQ(data->SpeedSliderValue(), 3);
    EXPECT_EQ(coins.size(), 1u);
    EXPECT_EQ(speed, 1);
    EXPECT_EQ(stability, 1);
}

TEST_F(PlayerData, ALoadKeepsTheLiveRecordObject) {
    // Code that keeps a pointer or reference to the record must still see the current data after a
    // load, so the load has to fill this object in place.
    const GameData* record = &data->liveSaveData;
    WriteLocalSave(Record(8, kTicksPerSecond));
    RunUntilLoaded();
    EXPECT_EQ(&data->liveSaveData, record);
    EXPECT_EQ(data->liveSaveData.boughtItems->ToVector(), (std::vector<std::int64_t>{11, 12}));
}

TEST_F(PlayerData, VibrationPreference) {
    EXPECT_EQ(data->vibration, 1);
    // 5 is neither the default nor a stored value, so LoadPrefs must overwrite it even when
    // nothing is stored.
    data->vibration = 5;
    data->sound = data->music = 5;
    data->LoadPrefs();
    EXPECT_EQ(data->vibration, 1);  // nothing stored
    EXPECT_EQ(data->sound, 1);      // the sound and music switches start on too
    EXPECT_EQ(data->music, 1);
    data->vibration = 0;
    data->SavePrefs();
    // A second store opened on the file shows that SavePrefs reached the disk and did not only
    // change the shared store in memory. The fallback of 1 makes sure that the 0 comes from the
    // file.
    engine::PreferenceStore fromDisk(tmp / "preferences.json");
    EXPECT_EQ(fromDisk.GetInt("vibration", 1), 0);
    data->vibration = 1;
    data->LoadPrefs();
    EXPECT_EQ(data->vibration, 0);
}

// make takes the bytes of a valid record by value and returns them damaged. It is a plain function
// pointer, so the lambdas below cannot capture anything.
struct DamageCase {
    const char* name;
    std::vector<std::uint8_t> (*make)(std::vector<std::uint8_t> good);
};

class DamagedSave : public DataFixture, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedSave, LoadsAsAbsentWithAWarningAndTheFileIsKept) {
    const std::vector<std::uint8_t> bytes =
        GetParam().make(GameDataToBytes(Record(10, kTicksPerSecond)));
    data->liveSaveData.playerCoins = 5;
    WriteFileBytes(data->SaveFilePath(), bytes);
    RunUntilLoaded();
    // The undamaged record held 10 coins, so 5 shows that nothing from the file was taken over.
    EXPECT_EQ(data->liveSaveData.playerCoins, 5);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "gamedata.sav"));

    // The damaged file is kept beside the save, and the next save does not touch it.
    const std::string aside = SaveBesideTheFileSetAside();
    // An empty name means that no file was found. The test must stop here then, because joining an
    // empty name to the directory would give the directory itself.
    ASSERT_NE(aside, "");
    EXPECT_EQ(ReadFileBytes(tmp / aside), bytes);
    runner.Advance(2);  // the game goes on
}

INSTANTIATE_TEST_SUITE_P(PlayerData, DamagedSave,
                         ::testing::Values(DamageCase{"Truncated",
                                                      [](std::vector<std::uint8_t> b) {
                                                          b.resize(b.size() / 2);
                                                          return b;
                                                      }},
                                           DamageCase{
                                               "BitFlipped",
                                               [](std::vector<std::uint8_t> b) {
                                                   b[17] ^= 0x01;  // the library record's type byte
                                                   return b;
                                               }},
                                           DamageCase{"Oversized",
                                                      [](std::vector<std::uint8_t> b) {
                                                          // The valid bytes stay at the front and zeros fill
                                                          // the rest, so the length is what is wrong with this
                                                          // file.
                                                          b.resize(kMaxGameDataBytes + 100, 0);
                                                          return b;
                                                      }},
                                           DamageCase{"Empty",
                                                      [](std::vector<std::uint8_t>) {
                                                          // An existing file of zero length is damage and must
                                                          // warn, unlike a file that is absent.
                                                          return std::vector<std::uint8_t>{};
                                                      }}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(PlayerData, ASaveThatCannotBeWrittenLeavesThePreviousOne) {
    RunUntilLoaded();
    data->liveSaveData.playerCoins = 1;
    data->SaveFile();
    // The bytes of the good save are kept so the check after the failed write can compare the
    // whole file, not just the coins.
    const std::vector<std::uint8_t> before = ReadFileBytes(data->SaveFilePath());

    // A file-size limit below the record's size fails the write part way, like a full disk.
    data->liveSaveData.playerCoins = 2;
    // By default this signal ends the process when a write passes the limit. When it is ignored,
    // the write fails with an error that the save code can handle.
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process is allowed to
    // raise the soft one again afterwards.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::vector<std::string> notices;
    data->OnSaveFailed.Add(this, [&](const std::string& why) { notices.push_back(why); });
    data->SaveFile();
    // The limit must stay in force until the writer is done. If it were lifted first, the write
    // could still succeed and the test would prove nothing.
    data->WaitForSaves();  // the write happens on the save writer's thread
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_EQ(ReadFileBytes(data->SaveFilePath()), before);
    // The directory holds just the old save, so the failed attempt left no partial file behind.
    EXPECT_EQ(tmp.Files(), std::vector<std::string>{"gamedata.sav"});
    // The outcome reaches the game on the main loop, in the next frame.
    EXPECT_TRUE(notices.empty());
    runner.Advance(1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "could not be saved"));
    EXPECT_EQ(notices, std::vector<std::string>{"the file is too large"});
}

TEST(PlayerDataTime, SecondsRoundToTheNearestMillisecondHalvesAwayFromZero) {
    // The first two cases are exact halves of a millisecond and go away from zero, to 1 and -1.
    // 1.0004999 s is 1000.4999 ms and drops to 1000, and a quarter of a millisecond drops to 0.
    const std::pair<double, std::int64_t> cases[] = {
        {0.0005, kMillisecond},
        {-0.0005, -kMillisecond},
        {1.0004999, 1000 * kMillisecond},
        {30.0000001, 30'000 * kMillisecond},
        {0.0, 0},
        {2.5e-4, 0},
    };
    for (auto [seconds, ticks] : cases) {
        EXPECT_EQ(TimeSpanFromSeconds(seconds).count(), ticks) << seconds;
    }
    EXPECT_DOUBLE_EQ(TotalSeconds(TimeSpan{15'000'000}), 1.5);
}

}  // namespace
