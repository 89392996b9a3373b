#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/GameServices.h"

namespace engine {

// Game services that answer as a test scripts them: sign-in results in order, failures of
// opens, reads and commits, slots held in memory, and answers that can be held back and
// released later. Every call is recorded.
class ScriptedGameServices final : public GameServices {
  public:
    // Answers go through `post`, as a real service's would.
    explicit ScriptedGameServices(MainLoopPost post);

    // --- the script ---
    // Results of the next sign-in attempts, in order; after them, `defaultSignIn`.
    std::deque<SignInStatus> signInResults;
    SignInStatus defaultSignIn = SignInStatus::Canceled;
    std::string displayName = "Test Player";
    // Statuses of the next opens, reads and commits, in order; after them, Success.
    std::deque<SavedGameRequestStatus> openResults;
    std::deque<SavedGameRequestStatus> readResults;
    std::deque<SavedGameRequestStatus> commitResults;

    struct Slot {
        std::vector<std::uint8_t> data;
        PlayTime playedTime{0};
        std::string description;
        std::optional<std::vector<std::uint8_t>> coverPng;
    };
    // The cloud: slot name to contents. A slot not present opens as an empty one.
    std::map<std::string, Slot> slots;

    // While held, answers wait in a queue instead of being posted.
    void HoldAnswers(bool hold) { holding_ = hold; }
    std::size_t HeldAnswers() const { return held_.size(); }
    // Posts the oldest `count` held answers (all when count is 0).
    void ReleaseAnswers(std::size_t count = 0);

    // --- what the game asked ---
    int signInCalls = 0;
    std::vector<SignInMode> signInModes;
    std::vector<std::string> opened;
    int readCalls = 0;
    struct Commit {
        std::string filename;
        std::vector<std::uint8_t> data;
        SavedGameMetadataUpdate update;
    };
    std::vector<Commit> commits;

    // --- GameServices ---
    void Authenticate(SignInMode mode, SignInDone done) override;
    bool IsAuthenticated() const override { return signedIn_; }
    std::string GetUserDisplayName() const override { return signedIn_ ? displayName : ""; }
    void OpenWithAutomaticConflictResolution(const std::string& filename, DataSource source,
                                             ConflictResolutionStrategy strategy,
                                             OpenDone done) override;
    void ReadBinaryData(const SavedGameMetadata& game, ReadDone done) override;
    void CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update,
                      std::vector<std::uint8_t> data, CommitDone done) override;

  private:
    void Answer(std::function<void()> answer);
    static SavedGameRequestStatus Next(std::deque<SavedGameRequestStatus>& results);
    SavedGameMetadata MetadataOf(const std::string& filename) const;

    MainLoopPost post_;
    bool signedIn_ = false;
    bool holding_ = false;
    std::deque<std::function<void()>> held_;
};

}  // namespace engine
