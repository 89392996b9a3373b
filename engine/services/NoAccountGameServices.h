#pragma once

#include "engine/services/GameServices.h"

namespace engine {

// Game services where the platform has no player account to sign in to (the browser): a
// sign-in always fails, and no cloud slot opens. Completions still arrive on the main loop.
class NoAccountGameServices : public GameServices {
  public:
    explicit NoAccountGameServices(MainLoopPost post) : post_(std::move(post)) {}

    bool SignInOffered() const override { return false; }
    void Authenticate(SignInMode mode, SignInDone done) override;
    bool IsAuthenticated() const override { return false; }
    std::string GetUserDisplayName() const override { return {}; }
    void OpenWithAutomaticConflictResolution(const std::string& filename, DataSource source,
                                             ConflictResolutionStrategy strategy,
                                             OpenDone done) override;
    void ReadBinaryData(const SavedGameMetadata& game, ReadDone done) override;
    void CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update,
                      std::vector<std::uint8_t> data, CommitDone done) override;

  private:
    MainLoopPost post_;
};

}  // namespace engine
