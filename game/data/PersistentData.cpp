#include "game/data/PersistentData.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/DataFolderLock.h"
#include "engine/platform/FileWriteQueue.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/time/Time.h"
#include "game/data/GameDataFormat.h"
#include "game/data/GoogleSavedGames.h"

namespace {
constexpr const char* kVibrationKey = "vibration";
constexpr const char* kSoundKey = "sound";
constexpr const char* kMusicKey = "music";

// A copy whose play time is negative (a flipped sign bit does it) counts as one of no play time.
void ZeroNegativePlayTime(std::optional<GameData>& copy, const char* which) {
    if (!copy || copy->TotalTimePlayed.count() >= 0) return;
    engine::Log::WarningF(
        "The {} copy of the save has a negative play time ({} ticks); it counts "
        "as 0.",
        which, copy->TotalTimePlayed.count());
    copy->TotalTimePlayed = TimeSpan{0};
}

// Brings a value inside its range, with a warning naming the field.
void Settle(float& value, float sane, const char* field) {
    if (value == sane) return;
    engine::Log::WarningF(
        "The save's {} ({}) makes no sense; the game uses {} until the next save "
        "writes it.",
        field, value, sane);
    value = sane;
}

void Settle(std::int32_t& value, std::int32_t limit, const char* field) {
    const std::int32_t sane = std::clamp(value, 0, std::max(0, limit));
    if (value == sane) return;
    engine::Log::WarningF(
        "The save's {} ({}) makes no sense; the game uses {} until the next save "
        "writes it.",
        field, value, sane);
    value = sane;
}
}  // namespace

PersistentData::PersistentData() = default;
PersistentData::~PersistentData() = default;

void PersistentData::OnCreate() {
    Writer();  // the worker starts now, not in the frame of the first save
}

void PersistentData::OnDestroy() {
    // Saves still being written are finished before the program goes on (or ends).
    writer_.reset();
}

engine::FileWriteQueue& PersistentData::Writer() {
    if (!writer_) {
        engine::World* w = &world();
        writer_ = std::make_unique<engine::FileWriteQueue>(
            [w](std::function<void()> work) { w->Post(std::move(work)); });
    }
    return *writer_;
}

void PersistentData::WaitForSaves() {
    if (writer_) writer_->Flush();
}

void PersistentData::SetPlayerCoins(float value) {
    liveSaveData.playerCoins = value;
    OnPlayerCoinsUpdated.Invoke(value);
}

void PersistentData::SetSpeedSliderValue(float value) {
    liveSaveData.speedSliderValue = value;
    OnSpeedSliderUpdated.Invoke();
}

void PersistentData::SetStabilitySliderValue(float value) {
    liveSaveData.stabilitySliderValue = value;
    OnStabilitySliderUpdated.Invoke();
}

std::vector<std::uint8_t> PersistentData::GameDataToByteArray(const GameData& data) const {
    return GameDataToBytes(data);
}

std::optional<GameData> PersistentData::ByteArrayToClass(
    std::span<const std::uint8_t> bytes) const {
    return GameDataFromBytes(bytes);
}

std::filesystem::path PersistentData::PathOfSaveFile() const {
    return engine::DataFolder() / saveFileName;
}

std::filesystem::path PersistentData::SaveFilePath() {
    WaitForSaves();
    return PathOfSaveFile();
}

engine::PreferenceStore& PersistentData::Preferences() {
    return preferences != nullptr ? *preferences : engine::PreferenceStore::Shared();
}

void PersistentData::SaveFile() {
    const float now = static_cast<float>(engine::Time::realtimeSinceStartup());
    const float elapsed = now - sessionData.lastTimeStamp;
    sessionData.lastTimeStamp = now;
    liveSaveData.TotalTimePlayed =
        TimeSpanFromSeconds(TotalSeconds(liveSaveData.TotalTimePlayed) + elapsed);

    liveIsStartRecord_ = false;

    if (!engine::MayWriteDataFolder()) {
        // Another copy of the game owns the data folder (and the cloud slot it mirrors): writing
        // here would silently undo its progress. This copy plays on without saving.
        OnSaveFailed.Invoke(engine::kAnotherCopyOwnsTheFolder);
        return;
    }

    // One encoding serves the file and the cloud slot. The writer replaces the file in the order
    // of the saves; the outcome comes back on the main loop.
    std::vector<std::uint8_t> bytes = GameDataToByteArray(liveSaveData);
    engine::Ref<PersistentData> self(this);
    Writer().Write(PathOfSaveFile(), bytes, [self](const engine::FileWriteOutcome& outcome) {
        if (outcome.ok) return;
        // The previous save stays whole; the next save tries again.
        engine::Log::Warning("The game could not be saved: " + outcome.error);
        if (PersistentData* data = self.Get())
            data->OnSaveFailed.Invoke(engine::ShortWriteFailure(outcome.code));
    });

    GoogleSavedGames* cloud = googleSavedGames.Get();
    if (cloud != nullptr && cloud->signInStatus == engine::SignInStatus::Success) {
        cloud->SaveGameDataToGoogleServers(saveFileName, std::move(bytes),
                                           liveSaveData.TotalTimePlayed);
    }
}

std::optional<GameData> PersistentData::ReadDiskCopy() {
    const std::filesystem::path path = SaveFilePath();  // after the pending saves
    if (!cleanedTemporaries_) {
        // What saves that were killed half way left behind.
        cleanedTemporaries_ = true;
        if (int n = engine::RemoveStaleTemporaryFiles(path.parent_path()); n > 0)
            engine::Log::InfoF("removed {} temporary file(s) left by interrupted saves", n);
    }
    engine::FileReadResult read = engine::ReadWholeFile(path, kMaxGameDataBytes);
    if (read.status == engine::FileReadStatus::Missing) return std::nullopt;

    std::string problem;
    if (read.status == engine::FileReadStatus::Ok) {
        GameDataDecodeResult decoded = DecodeGameData(read.bytes);
        if (decoded) return std::move(decoded.data);
        problem = "does not decode (" + decoded.error + ")";
    } else {
        problem = "cannot be read (" + read.error + ")";
    }
    // Keep the damaged file where the next save cannot overwrite it.
    std::string message = "The save file " + path.string() + " " + problem;
    std::string error;
    if (auto aside = engine::MoveFileAside(path, "unreadable", &error)) {
        message += "; it was moved to " + aside->string();
    } else {
        message += "; " + error;
    }
    engine::Log::Warning(message + ". It is treated as absent.");
    return std::nullopt;
}

void PersistentData::LoadFile() {
    // An absent copy stands for the live record itself.
    std::optional<GameData> disk = ReadDiskCopy();

    GoogleSavedGames* cloud = googleSavedGames.Get();
    if (cloud == nullptr || cloud->signInStatus != engine::SignInStatus::Success) {
        FinishLoad(disk, std::nullopt);
        return;
    }
    engine::Ref<PersistentData> self(this);
    cloud->GetGameDataFromGoogleServers(
        saveFileName,
        [self, disk = std::move(disk)](engine::SavedGameRequestStatus status,
                                       std::optional<std::vector<std::uint8_t>> bytes) {
            PersistentData* data = self.Get();
            if (data == nullptr) return;
            std::optional<GameData> cloudCopy;
            if (status == engine::SavedGameRequestStatus::Success && bytes && !bytes->empty()) {
                GameDataDecodeResult decoded = DecodeGameData(*bytes);
                if (decoded) {
                    cloudCopy = std::move(decoded.data);
                } else {
                    // Kept where the next save cannot overwrite it.
                    std::string aside = "(none: no cloud part)";
                    if (GoogleSavedGames* slots = data->googleSavedGames.Get())
                        aside = slots->KeepUnreadableCopy(data->saveFileName, *bytes);
                    engine::Log::Warning(
                        "The cloud copy of the save does not decode (" + decoded.error +
                        "); it is treated as absent and kept in the cloud slot " + aside + ".");
                }
            }
            data->FinishLoad(disk, cloudCopy);
        });
}

void PersistentData::FinishLoad(const std::optional<GameData>& diskIn,
                                const std::optional<GameData>& cloudIn) {
    std::optional<GameData> disk = diskIn, cloud = cloudIn;
    ZeroNegativePlayTime(disk, "local");
    ZeroNegativePlayTime(cloud, "cloud");
    const GameData* winner = nullptr;
    // The record the game started with, never played, holds nothing of the player's: the one
    // stored copy wins against it whatever its play time.
    const bool liveIsEmpty = liveIsStartRecord_ && liveSaveData.TotalTimePlayed.count() <= 0;
    if (liveIsEmpty && disk.has_value() != cloud.has_value()) {
        winner = disk ? &*disk : &*cloud;
    } else {
        // An absent copy stands for the live record. On a tie the local copy wins.
        const GameData& diskCopy = disk ? *disk : liveSaveData;
        const GameData& cloudCopy = cloud ? *cloud : liveSaveData;
        winner = cloudCopy.TotalTimePlayed > diskCopy.TotalTimePlayed ? &cloudCopy : &diskCopy;
    }
    if (winner != &liveSaveData) liveIsStartRecord_ = false;
    SettleData(*winner);
    SanitizeSettled();
    onInitialized.Invoke();
}

void PersistentData::SanitizeSettled() {
    GameData& live = liveSaveData;
    Settle(live.playerCoins, SaneCoinBalance(live.playerCoins), "coin balance");
    Settle(live.speedSliderValue, SaneSliderValue(live.speedSliderValue, speedSliderLimit),
           "speed slider value");
    Settle(live.stabilitySliderValue,
           SaneSliderValue(live.stabilitySliderValue, stabilitySliderLimit),
           "stability slider value");
    Settle(live.speedUpgradeLevel, speedLevelLimit, "speed upgrade level");
    Settle(live.stabilityUpgradeLevel, stabilityLevelLimit, "stability upgrade level");
}

void PersistentData::SettleData(const GameData& data) {
    // Field by field, so that the live record stays the same object; the winner may be the live
    // record itself. An absent list of owned skins becomes an empty one.
    GameData& live = liveSaveData;
    live.TotalTimePlayed = data.TotalTimePlayed;
    live.reviewedAlready = data.reviewedAlready;
    live.playerCoins = data.playerCoins;
    live.levelLeftOffIndex = data.levelLeftOffIndex;
    if (&data != &live) live.boughtItems = data.boughtItems;
    if (!live.boughtItems) live.boughtItems.emplace();
    live.currentLegSkin = data.currentLegSkin;
    live.currentBodySkin = data.currentBodySkin;
    live.speedUpgradeLevel = data.speedUpgradeLevel;
    live.speedSliderValue = data.speedSliderValue;
    live.stabilityUpgradeLevel = data.stabilityUpgradeLevel;
    live.stabilitySliderValue = data.stabilitySliderValue;
    live.lastTimeDailyCoinCaseOpened = data.lastTimeDailyCoinCaseOpened;
    live.lastTimeDailyCoinCaseOpenWithAdClaimed = data.lastTimeDailyCoinCaseOpenWithAdClaimed;
    live.lastTimeBlueCaseOpenWithAdClaimed = data.lastTimeBlueCaseOpenWithAdClaimed;
}

void PersistentData::SavePrefs() {
    if (!engine::MayWriteDataFolder()) return;
    engine::PreferenceStore& prefs = Preferences();
    prefs.SetInt(kVibrationKey, vibration);
    prefs.SetInt(kSoundKey, sound);
    prefs.SetInt(kMusicKey, music);
    prefs.Save();
}

void PersistentData::LoadPrefs() {
    vibration = Preferences().GetInt(kVibrationKey, 1);
    sound = Preferences().GetInt(kSoundKey, 1);
    music = Preferences().GetInt(kMusicKey, 1);
}
