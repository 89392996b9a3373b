#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ratio>
#include <string>
#include <vector>

namespace engine {

// Played time of a saved game, in 100-nanosecond ticks.
using PlayTime = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

// Result of a sign-in attempt.
enum class SignInStatus { Success = 0, InternalError = 1, Canceled = 2 };

// Result of a saved-game request.
enum class SavedGameRequestStatus {
    Success = 1,
    TimeoutError = -1,
    InternalError = -2,
    AuthenticationError = -3,
    BadInputError = -4,
};

// The names used in log lines: "Success", "InternalError", "Canceled".
const char* ToString(SignInStatus status);
const char* ToString(SavedGameRequestStatus status);

enum class SignInMode {
    Silent,       // only succeeds when the player has signed in before; shows nothing
    Interactive,  // may ask the player
};

// Where a saved game is read from when it is opened.
enum class DataSource { ReadCacheOrNetwork, ReadNetworkOnly };

// Which version survives when a saved game has conflicting versions.
enum class ConflictResolutionStrategy {
    UseLongestPlaytime,    // the version with the longest played time
    UseMostRecentlySaved,  // the version written last
};

// What is known of an opened saved game. Read and commit take the metadata that open gave.
struct SavedGameMetadata {
    std::string filename;
    bool isOpen = false;
    std::string description;
    PlayTime totalTimePlayed{0};
    std::int64_t lastModifiedUnixMs = 0;  // 0 for a saved game never written
    bool hasCoverImage = false;
};

// The changes a commit makes to a saved game's metadata; a field left empty stays as it was.
struct SavedGameMetadataUpdate {
    std::optional<PlayTime> playedTime;
    std::optional<std::string> description;
    std::optional<std::vector<std::uint8_t>> coverImagePng;
};

// Hands work to the main loop, which runs it later in its frame; safe from any thread.
using MainLoopPost = std::function<void(std::function<void()>)>;

// The platform's game services: the player's sign-in and named cloud save slots.
//
// Every completion runs on the main loop, never inside the call that asked for it, so a caller
// may change its own state after asking and before the answer arrives.
class GameServices {
  public:
    using SignInDone = std::function<void(SignInStatus)>;
    using OpenDone = std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)>;
    using ReadDone = std::function<void(SavedGameRequestStatus, std::vector<std::uint8_t>)>;
    using CommitDone = std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)>;

    virtual ~GameServices() = default;

    // Whether the platform has an account to sign in to at all (a browser has none).
    virtual bool SignInOffered() const { return true; }
    // Signs the player in; `done` receives the result.
    virtual void Authenticate(SignInMode mode, SignInDone done) = 0;
    // Whether the latest sign-in succeeded.
    virtual bool IsAuthenticated() const = 0;
    // The signed-in player's display name; empty when not signed in.
    virtual std::string GetUserDisplayName() const = 0;

    // Opens the saved game `filename`, creating an empty one when there is none, and settles any
    // conflicting versions by `strategy`. Fails with AuthenticationError when not signed in.
    virtual void OpenWithAutomaticConflictResolution(const std::string& filename, DataSource source,
                                                     ConflictResolutionStrategy strategy,
                                                     OpenDone done) = 0;
    // Reads an opened saved game's bytes; a saved game never written gives no bytes.
    virtual void ReadBinaryData(const SavedGameMetadata& game, ReadDone done) = 0;
    // Replaces an opened saved game's bytes and applies the metadata changes.
    virtual void CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update,
                              std::vector<std::uint8_t> data, CommitDone done) = 0;
};

}  // namespace engine
