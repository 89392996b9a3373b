#pragma once

#include <cstdint>
#include <filesystem>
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
}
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

    // Adds the play time since the previous save (or since start), writes the live record to the
    // save file and, when signed in, to the cloud slot. Call at the game's save moments (leaving
    // the end-of-race screen, closing the shop, equipping a skin, ...).
    void SaveFile();
    // Reads the save file and, when signed in, the cloud slot; settles the copy with the longer
    // play time (the local one on a tie) into the live record and raises onInitialized (after the
    // cloud answers, when signed in). Called by the game manager after every sign-in result.
    // A file or cloud copy that does not decode counts as absent; the file is moved aside.
    void LoadFile();
    // Stores vibration under "vibration" (and the sound and music switches under "sound" and
    // "music") and writes the preference store.
    void SavePrefs();
    // vibration = the stored "vibration", or 1 when none is stored; the same for sound and music.
    void LoadPrefs();

    // Where the save file is: the data folder + "/" + saveFileName.
    std::filesystem::path SaveFilePath() const;

  private:
    void SettleData(const GameData& data);
    std::optional<GameData> ReadDiskCopy();
    void FinishLoad(const std::optional<GameData>& disk, const std::optional<GameData>& cloud);
    engine::PreferenceStore& Preferences();
};
