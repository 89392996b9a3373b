#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/data/GameData.h"

namespace engine {
class PreferenceStore;
class FileWriteQueue;
}  // namespace engine
class GoogleSavedGames;

// Owner of everything the game remembers about the player: the live record that the whole game
// reads and changes in place, the per-run record, the vibration preference, and the change
// notifications. It writes the record to the save file in the data folder (and to the cloud slot
// when the player is signed in) and reads it back, choosing between the local and the cloud copy.
// Reached through GameManager::Instance->PersistentData; lives for the whole run.
class PersistentData : public engine::Component {
  public:
    // The cloud part: signInStatus and the cloud reads and writes.
    engine::Ref<GoogleSavedGames> googleSavedGames;
    // Raised at the end of every load.
    engine::Event<> onInitialized;
    // Name of the save file in the data folder, and of the cloud slot.
    std::string saveFileName;
    // The live record. A load copies the chosen copy into it, so references to it stay valid.
    GameData liveSaveData;
    SessionData sessionData;
    // 1 = vibration on, 0 = off.
    std::int32_t vibration = 1;
    // 1 = sound effects on, 0 = off; stored under "sound".
    std::int32_t sound = 1;
    // 1 = music on, 0 = off; stored under "music".
    std::int32_t music = 1;
    // Raised by SetPlayerCoins with the new balance.
    engine::Event<float> OnPlayerCoinsUpdated;
    // Raised by SetSpeedSliderValue.
    engine::Event<> OnSpeedSliderUpdated;
    // Raised by SetStabilitySliderValue.
    engine::Event<> OnStabilitySliderUpdated;
    // The preference store; the shared one in the data folder when not set.
    engine::PreferenceStore* preferences = nullptr;
    // The upgrade sliders' ranges (0 to the multiplier times the highest level); a loaded record
    // is kept inside them.
    float speedSliderLimit = std::numeric_limits<float>::infinity();
    float stabilitySliderLimit = std::numeric_limits<float>::infinity();
    // The highest upgrade levels the shop sells; a loaded record's levels are kept within 0 and
    // these.
    std::int32_t speedLevelLimit = std::numeric_limits<std::int32_t>::max();
    std::int32_t stabilityLevelLimit = std::numeric_limits<std::int32_t>::max();
    // Raised on the main loop when a save could not be written, with a few words on why ("disk
    // full"); the previous save stays whole and the game goes on.
    engine::Event<std::string> OnSaveFailed;

    PersistentData();
    ~PersistentData() override;

    // The coin balance. The setter stores the value, then raises OnPlayerCoinsUpdated.
    float PlayerCoins() const { return liveSaveData.playerCoins; }
    void SetPlayerCoins(float value);
    // The speed slider's bonus. The setter stores the value, then raises OnSpeedSliderUpdated.
    float SpeedSliderValue() const { return liveSaveData.speedSliderValue; }
    void SetSpeedSliderValue(float value);
    // The stability slider's bonus. The setter stores it, then raises OnStabilitySliderUpdated.
    float StabilitySliderValue() const { return liveSaveData.stabilitySliderValue; }
    void SetStabilitySliderValue(float value);

    // The record in the save-file format.
    std::vector<std::uint8_t> GameDataToByteArray(const GameData& data) const;
    // The record in the bytes, or nothing when they do not hold a GameData record.
    std::optional<GameData> ByteArrayToClass(std::span<const std::uint8_t> bytes) const;

    // Adds the play time since the previous save (or since start), encodes the live record and
    // hands the bytes to the save writer, which replaces the save file on its own thread, in the
    // order of the saves; when signed in, the same bytes go to the cloud slot. The frame that
    // saves does not wait for the disk. A write that fails logs a warning and raises
    // OnSaveFailed on the main loop. While another copy of the game holds the data folder
    // (engine/platform/DataFolderLock.h) nothing is written and OnSaveFailed is raised at once.
    // Call at the game's save moments (leaving the end-of-race
    // screen, closing the shop, equipping a skin, ...).
    void SaveFile();
    // Reads the save file (after the saves still being written are on the disk) and, when signed
    // in, the cloud slot; settles the copy with the longer play time (the local one on a tie)
    // into the live record and raises onInitialized (after the cloud answers, when signed in).
    // Called by the game manager after every sign-in result. A file or cloud copy that does not
    // decode counts as absent; the file is moved aside, the cloud bytes are kept in a slot aside.
    // A stored copy that decodes is never beaten by the record the game started with (while it
    // has no play time). A negative
    // play time counts as 0, and a balance, slider or upgrade level outside its range is brought
    // inside it (each with a warning); the file keeps its values until the next save.
    void LoadFile();
    // Blocks until every save handed to the writer so far is on the disk (or has failed).
    void WaitForSaves();
    // Stores vibration under "vibration" (and the sound and music switches under "sound" and
    // "music") and writes the preference store.
    void SavePrefs();
    // vibration = the stored "vibration", or 1 when none is stored; the same for sound and music.
    void LoadPrefs();

    // Where the save file is: the data folder + "/" + saveFileName. Waits for the saves still
    // being written, so whoever reads the file finds the latest save in it.
    std::filesystem::path SaveFilePath();

    void OnCreate() override;
    void OnDestroy() override;

  private:
    std::filesystem::path PathOfSaveFile() const;
    engine::FileWriteQueue& Writer();
    void SanitizeSettled();
    void SettleData(const GameData& data);
    std::optional<GameData> ReadDiskCopy();
    void FinishLoad(const std::optional<GameData>& disk, const std::optional<GameData>& cloud);
    engine::PreferenceStore& Preferences();

    std::unique_ptr<engine::FileWriteQueue> writer_;
    // True until a load settles a stored copy or a save writes the live record: the record is
    // still the one the game started with.
    bool liveIsStartRecord_ = true;
    bool cleanedTemporaries_ = false;
};
