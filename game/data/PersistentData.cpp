#include "game/data/PersistentData.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/time/Time.h"
#include "game/data/GameDataFormat.h"
#include "game/data/GoogleSavedGames.h"

namespace {
constexpr const char* kVibrationKey = "vibration";
constexpr const char* kSoundKey = "sound";
constexpr const char* kMusicKey = "music";
}  // namespace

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

std::filesystem::path PersistentData::SaveFilePath() const {
    return engine::DataFolder() / saveFileName;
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

    // One encoding serves the file and the cloud slot.
    std::vector<std::uint8_t> bytes = GameDataToByteArray(liveSaveData);
    std::string error;
    if (!engine::WriteFileAtomically(SaveFilePath(), bytes, &error)) {
        // The previous save stays whole; the next save tries again.
        engine::Log::Warning("The game could not be saved: " + error);
    }

    GoogleSavedGames* cloud = googleSavedGames.Get();
    if (cloud != nullptr && cloud->signInStatus == engine::SignInStatus::Success) {
        cloud->SaveGameDataToGoogleServers(saveFileName, std::move(bytes),
                                           liveSaveData.TotalTimePlayed);
    }
}

std::optional<GameData> PersistentData::ReadDiskCopy() {
    const std::filesystem::path path = SaveFilePath();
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
                    engine::Log::Warning("The cloud copy of the save does not decode (" +
                                         decoded.error + "); it is treated as absent.");
                }
            }
            data->FinishLoad(disk, cloudCopy);
        });
}

void PersistentData::FinishLoad(const std::optional<GameData>& disk,
                                const std::optional<GameData>& cloud) {
    const GameData& diskCopy = disk ? *disk : liveSaveData;
    const GameData& cloudCopy = cloud ? *cloud : liveSaveData;
    // On a tie the local copy wins.
    const GameData& winner =
        cloudCopy.TotalTimePlayed > diskCopy.TotalTimePlayed ? cloudCopy : diskCopy;
    SettleData(winner);
    onInitialized.Invoke();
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
