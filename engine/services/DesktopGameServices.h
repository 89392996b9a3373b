#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/services/GameServices.h"

namespace engine {

class FileWriteQueue;

struct DesktopGameServicesOptions {
    // The folder that holds the player profile and the cloud slots. Empty: the folder named by
    // the environment variable INKSTRIDE_CLOUD_DIR, else "cloud" in the data folder. Any folder
    // serves, such as one a sync tool keeps the same on several machines.
    std::filesystem::path folder;
    // The name an interactive sign-in gives a new profile. Empty: the user's account name.
    std::string accountName;
    // Delivers completions to the main loop. Required.
    MainLoopPost post;
};

// Game services for the desktop, kept in a folder.
//
// profile.json holds the player's profile: a silent sign-in succeeds when it exists (Canceled
// otherwise), an interactive one creates it, named after the user's account.
//
// A cloud slot is a file "<name>.inkslot" (a JSON object with the bytes and the cover in base64,
// the played time in ticks, the description and the time of the last write). Characters of the
// slot name other than letters, digits, '-' and '_' are written as %XX. Sync tools that meet two
// edits of one file keep both, naming the second "<name> (conflicted copy ...).inkslot",
// "<name> (1).inkslot", "<name>.sync-conflict-....inkslot" and the like: every ".inkslot" file
// whose name, cut at the first character a slot name never has (a space, '.', '(' ...), equals
// the slot's is a version of that slot. Opening the slot picks one version by the strategy (for
// the longest played time: the longest, the plain file on a tie, then the latest written),
// makes it the plain file and renames the others to "<file>.superseded-<time>". A version that
// cannot be read is renamed to "<file>.unreadable-<time>" with a warning. Nothing is deleted.
//
// Temporary files of slot writes that were killed half way are removed when the services are
// made. A commit's slot file is written on a writer thread of its own, so the frame that saves
// does not wait for the disk; opens and reads wait for the commits before them. The rest of the
// file work happens inside the calls; completions go through `post` to the main loop.
class DesktopGameServices final : public GameServices {
  public:
    explicit DesktopGameServices(DesktopGameServicesOptions options);
    // Finishes the slot writes still queued.
    ~DesktopGameServices() override;

    // The folder used when the options name none.
    static std::filesystem::path DefaultFolder();
    // The account name of the user running the program.
    static std::string UserAccountName();
    // The file name of a slot's plain version.
    static std::string SlotFileName(std::string_view slotName);

    const std::filesystem::path& Folder() const { return folder_; }
    // Blocks until every commit so far is on the disk (opens and reads do this first).
    void WaitForWrites();

    void Authenticate(SignInMode mode, SignInDone done) override;
    bool IsAuthenticated() const override { return signedIn_; }
    std::string GetUserDisplayName() const override { return signedIn_ ? displayName_ : ""; }
    void OpenWithAutomaticConflictResolution(const std::string& filename, DataSource source,
                                             ConflictResolutionStrategy strategy,
                                             OpenDone done) override;
    void ReadBinaryData(const SavedGameMetadata& game, ReadDone done) override;
    void CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update,
                      std::vector<std::uint8_t> data, CommitDone done) override;

  private:
    SavedGameRequestStatus Open(const std::string& filename, ConflictResolutionStrategy strategy,
                                SavedGameMetadata& out);
    std::optional<std::string> LoadProfileName(bool& damaged);

    std::filesystem::path folder_;
    std::string accountName_;
    MainLoopPost post_;
    // Commits replace slot files on this writer's thread, in order, off the frame.
    std::unique_ptr<FileWriteQueue> writer_;
    bool signedIn_ = false;
    std::string displayName_;
};

}  // namespace engine
