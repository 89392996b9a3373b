// Save files as a hostile or unlucky player leaves them: special files where the save should
// be, numbers that decode but make no sense, play times that would lose the player's progress,
// cloud bytes that do not decode, temporary files of killed saves, a save that is a link, and
// saves written off the frame.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/platform/AtomicFile.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/data/DataFixture.h"

namespace {

using engine::LogLevel;
using engine::SignInStatus;
using HostileSave = DataFixture;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// --- special files where the save file should be ---

struct SpecialCase {
    const char* name;
    void (*make)(const std::filesystem::path& save);
};

class SpecialSaveFile : public DataFixture, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialSaveFile, IsUnreadableMovedAsideAndTheStartDoesNotHang) {
    GetParam().make(data->SaveFilePath());
    data->liveSaveData.playerCoins = 5;
    RunUntilLoaded();
    EXPECT_EQ(data->liveSaveData.playerCoins, 5);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "not a regular file"));
    // The next save writes a regular file; the odd one is kept beside it.
    EXPECT_NE(SaveBesideTheFileSetAside(), "");
    EXPECT_TRUE(std::filesystem::is_regular_file(tmp / "gamedata.sav"));
}

INSTANTIATE_TEST_SUITE_P(
    HostileSave, SpecialSaveFile,
    ::testing::Values(
        SpecialCase{"Fifo", [](const std::filesystem::path& p) { ::mkfifo(p.c_str(), 0644); }},
        SpecialCase{"Folder",
                    [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
        SpecialCase{"LinkToADevice",
                    [](const std::filesystem::path& p) {
                        std::filesystem::create_symlink("/dev/zero", p);
                    }}),
    [](const auto& c) { return std::string(c.param.name); });

// --- numbers that decode but make no sense ---

struct NumberCase {
    const char* name;
    float coins, speed, stability;
    float wantCoins, wantSpeed, wantStability;
    int warnings;
};

class BadNumbers : public DataFixture, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(BadNumbers, AreBroughtInsideTheirRangesWithOneWarningEachAndTheFileIsKept) {
    const NumberCase& c = GetParam();
    data->speedSliderLimit = 50;
    data->stabilitySliderLimit = 100;
    GameData record = Record(c.coins, kTicksPerSecond);
    record.speedSliderValue = c.speed;
    record.stabilitySliderValue = c.stability;
    WriteLocalSave(record);
    const std::vector<std::uint8_t> onDisk = ReadFileBytes(data->SaveFilePath());
    RunUntilLoaded();
    EXPECT_EQ(data->liveSaveData.playerCoins, c.wantCoins);
    EXPECT_EQ(data->liveSaveData.speedSliderValue, c.wantSpeed);
    EXPECT_EQ(data->liveSaveData.stabilitySliderValue, c.wantStability);
    EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
    // The file stays as it was until the next save writes the sane values.
    EXPECT_EQ(ReadFileBytes(data->SaveFilePath()), onDisk);
    data->SaveFile();
    auto saved = GameDataFromBytes(ReadFileBytes(data->SaveFilePath()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->playerCoins, c.wantCoins);
    EXPECT_EQ(saved->speedSliderValue, c.wantSpeed);
}

INSTANTIATE_TEST_SUITE_P(
    HostileSave, BadNumbers,
    ::testing::Values(NumberCase{"AllSane", 120, 25, 100, 120, 25, 100, 0},
                      NumberCase{"NaN", kNaN, kNaN, kNaN, 0, 0, 0, 3},
                      NumberCase{"Infinite", kInf, kInf, -kInf, kMaxCoinBalance, 50, 0, 3},
                      NumberCase{"Negative", -40, -1, -0.5f, 0, 0, 0, 3},
                      NumberCase{"TooLarge", 1e30f, 51, 1e9f, kMaxCoinBalance, 50, 100, 3}),
    [](const auto& c) { return std::string(c.param.name); });

// --- upgrade levels outside what the shop sells ---

struct LevelCase {
    const char* name;
    std::int32_t speed, stability;
    std::int32_t wantSpeed, wantStability;
    int warnings;
};

class BadUpgradeLevels : public DataFixture, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(BadUpgradeLevels, AreKeptWithinZeroAndTheHighestLevel) {
    const LevelCase& c = GetParam();
    data->speedLevelLimit = 3;
    data->stabilityLevelLimit = 4;
    GameData record = Record(120, kTicksPerSecond);
    record.speedUpgradeLevel = c.speed;
    record.stabilityUpgradeLevel = c.stability;
    WriteLocalSave(record);
    RunUntilLoaded();
    EXPECT_EQ(data->liveSaveData.speedUpgradeLevel, c.wantSpeed);
    EXPECT_EQ(data->liveSaveData.stabilityUpgradeLevel, c.wantStability);
    EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
}

INSTANTIATE_TEST_SUITE_P(
    HostileSave, BadUpgradeLevels,
    ::testing::Values(LevelCase{"InRange", 0, 4, 0, 4, 0},
                      LevelCase{"HugeNegative", -100000000, -1, 0, 0, 2},
                      LevelCase{"Largest", std::numeric_limits<std::int32_t>::max(), 5, 3, 4, 2},
                      LevelCase{"Smallest", std::numeric_limits<std::int32_t>::min(), 2, 0, 2, 1}),
    [](const auto& c) { return std::string(c.param.name); });

// --- play times that would let the empty start record win ---

struct PlayTimeCase {
    const char* name;
    bool local;          // the stored copy is the local file (else the cloud slot)
    std::int64_t ticks;  // its play time
    bool warns;          // a negative play time is told
};

class StoredCopyAgainstTheStartRecord : public DataFixture,
                                        public ::testing::WithParamInterface<PlayTimeCase> {};

TEST_P(StoredCopyAgainstTheStartRecord, TheStoredCopyWins) {
    const GameData stored = Record(321, GetParam().ticks);
    if (GetParam().local) {
        WriteLocalSave(stored);
    } else {
        services->signInResults = {SignInStatus::Success};
        services->slots["gamedata.sav"].data = GameDataToBytes(stored);
    }
    RunUntilLoaded();
    EXPECT_EQ(data->liveSaveData.playerCoins, 321);
    EXPECT_EQ(data->liveSaveData.boughtItems->ToVector(), (std::vector<std::int64_t>{11, 12}));
    EXPECT_EQ(data->liveSaveData.TotalTimePlayed.count(),
              std::max<std::int64_t>(0, GetParam().ticks));
    EXPECT_EQ(log.Contains(LogLevel::Warning, "negative play time"), GetParam().warns);
}

INSTANTIATE_TEST_SUITE_P(
    HostileSave, StoredCopyAgainstTheStartRecord,
    ::testing::Values(PlayTimeCase{"LocalFlippedSign", true,
                                   std::numeric_limits<std::int64_t>::min() + 5, true},
                      PlayTimeCase{"LocalNegative", true, -kTicksPerSecond, true},
                      PlayTimeCase{"CloudNegative", false, -kTicksPerSecond, true},
                      PlayTimeCase{"CloudZero", false, 0, false}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(HostileSave, APlayedLiveRecordStillBeatsANegativeFile) {
    // The game has been saved in this run: the live record is the player's, the file is not.
    RunUntilLoaded();
    data->liveSaveData.playerCoins = 70;
    data->SaveFile();
    WriteLocalSave(Record(5, -kTicksPerSecond));
    services->signInResults = {SignInStatus::Success};
    services->readResults = {engine::SavedGameRequestStatus::TimeoutError};
    cloud->ManualAuthenticate();
    RunUntilLoaded(2);
    EXPECT_EQ(data->liveSaveData.playerCoins, 70);
}

// --- cloud bytes that do not decode ---

TEST_F(HostileSave, UndecodableCloudBytesAreKeptInASlotAsideBeforeTheNextCommit) {
    const std::vector<std::uint8_t> junk = {0x00, 0x01, 0x02, 0xFF, 0x10};
    services->signInResults = {SignInStatus::Success};
    services->slots["gamedata.sav"].data = junk;
    RunUntilLoaded();
    runner.Advance(3);  // the copy's open and commit
    data->SaveFile();
    runner.Advance(3);

    std::vector<std::string> names;
    for (const auto& [name, slot] : services->slots)
        names.push_back(name);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "gamedata.sav");
    EXPECT_EQ(names[1].rfind("gamedata.sav.unreadable-", 0), 0u);
    EXPECT_EQ(services->slots[names[1]].data, junk);
    EXPECT_TRUE(GameDataFromBytes(services->slots["gamedata.sav"].data));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, names[1]));
}

// --- temporary files of saves that were killed half way ---

TEST_F(HostileSave, StaleTemporaryFilesOfKilledSavesAreRemovedAtStartAndNothingElse) {
    auto make = [&](const std::string& name, int ageSeconds) {
        WriteFileText(tmp / name, "left over");
        const auto then = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() -
                                                               std::chrono::seconds(ageSeconds));
        utimbuf times{then, then};
        ::utime((tmp / name).c_str(), &times);
    };
    make(".gamedata.sav.tmp-4242-0", 120);
    make(".prefs.json.tmp-77-13", 3600);
    make(".gamedata.sav.tmp-4243-1", 5);  // a save that may be writing right now
    make(".gamedata.sav.tmp-x-1", 3600);  // not the pattern of our writer
    make("notes.tmp-1-1", 3600);          // not hidden: not ours
    RunUntilLoaded();
    EXPECT_EQ(tmp.Files(), (std::vector<std::string>{".gamedata.sav.tmp-4243-1",
                                                     ".gamedata.sav.tmp-x-1", "notes.tmp-1-1"}));
}

TEST_F(HostileSave, FreshTemporaryFilesWithThisRunsProcessIdDoNotStopTheSave) {
    // Left by an earlier run that had the same process id, too young to be cleaned at start.
    RunUntilLoaded();
    for (int n = 0; n < 200; ++n)
        WriteFileText(
            tmp / (".gamedata.sav.tmp-" + std::to_string(::getpid()) + "-" + std::to_string(n)),
            "left over");
    data->liveSaveData.playerCoins = 77;
    data->SaveFile();
    auto saved = GameDataFromBytes(ReadFileBytes(data->SaveFilePath()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->playerCoins, 77);
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "File exists"));
}

// --- saves off the frame ---

TEST_F(HostileSave, ALoadWaitsForTheSavesStillBeingWritten) {
    RunUntilLoaded();
    for (int i = 1; i <= 20; ++i) {
        data->liveSaveData.playerCoins = static_cast<float>(i);
        data->SaveFile();
    }
    // Not saved: a load that read the file before the last write landed would keep this.
    data->liveSaveData.playerCoins = 999;
    data->LoadFile();
    EXPECT_EQ(data->liveSaveData.playerCoins, 20);
}

TEST_F(HostileSave, SavesStillQueuedWhenTheGameEndsAreWrittenBeforeItGoesOn) {
    RunUntilLoaded();
    for (int i = 1; i <= 10; ++i) {
        data->liveSaveData.playerCoins = static_cast<float>(i);
        data->SaveFile();
    }
    const std::filesystem::path path = tmp / "gamedata.sav";
    world.Destroy(&manager->gameObject());
    runner.Advance(1);  // the manager's object goes at the end of the frame
    auto saved = GameDataFromBytes(ReadFileBytes(path));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->playerCoins, 10);
}

}  // namespace

namespace {

TEST_F(HostileSave, AFailedSaveShowsANoticeThatGoesAndTheGameGoesOn) {
    RunUntilLoaded();
    // The data folder's place is taken by a file: every save fails.
    WriteFileText(tmp / "taken", "not a folder");
    engine::SetDataFolder(tmp / "taken" / "data");
    data->SaveFile();
    engine::GameObject* notice = world.Find("SaveNotice", /*includeInactive=*/true);
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->activeInHierarchy());
    data->WaitForSaves();
    runner.Advance(1);  // the outcome comes back on the main loop
    EXPECT_TRUE(notice->activeInHierarchy());
    EXPECT_EQ(world.Find("SaveNoticeText", true)->GetComponent<engine::Text>()->text,
              "Could not save: the data folder is a file");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "could not be saved"));
    // It takes no presses, and it goes after a few seconds of real time, also at time scale 0.
    EXPECT_FALSE(notice->GetComponent<engine::Image>()->raycastTarget);
    engine::Time::SetTimeScale(0.0f);
    runner.Advance(60 * 5);
    engine::Time::SetTimeScale(1.0f);
    EXPECT_FALSE(notice->activeInHierarchy());
}

TEST(SaveFailureWords, AreShortEnoughForTheNotice) {
    const std::pair<int, const char*> cases[] = {
        {ENOSPC, "disk full"},
        {EDQUOT, "disk quota reached"},
        {EROFS, "the disk is read-only"},
        {EACCES, "the folder is read-only"},
        {EFBIG, "the file is too large"},
        {ENOTDIR, "the data folder is a file"},
    };
    for (const auto& [code, words] : cases)
        EXPECT_EQ(engine::ShortWriteFailure(code), words);
}

}  // namespace
