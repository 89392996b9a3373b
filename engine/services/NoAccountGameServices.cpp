/*
 * Stands in for game services where there is no account: sign-in fails with InternalError and each
 * slot request with AuthenticationError. Nothing is stored, and answers still go through post_, so
 * callers see the same order of events.
 */
#include "engine/services/NoAccountGameServices.h"

#include <utility>

namespace engine {

void NoAccountGameServices::Authenticate(SignInMode, SignInDone done) {
    if (done) post_([done = std::move(done)] { done(SignInStatus::InternalError); });
}

void NoAccountGameServices::OpenWithAutomaticConflictResolution(const std::string&, DataSource,
                                                                ConflictResolutionStrategy,
                                                                OpenDone done) {
    // Tested before posting, because calling an empty std::function would throw later.
    if (done)
        post_([done = std::move(done)] {
            done(SavedGameRequestStatus::AuthenticationError, SavedGameMetadata{});
        });
}

void NoAccountGameServices::ReadBinaryData(const SavedGameMetadata&, ReadDone done) {
    if (done)
        post_([done = std::move(done)] { done(SavedGameRequestStatus::AuthenticationError, {}); });
}

void NoAccountGameServices::CommitUpdate(const SavedGameMetadata& game,
                                         const SavedGameMetadataUpdate&, std::vector<std::uint8_t>,
                                         CommitDone done) {
    // `game` is captured by copy, as the caller's reference may be gone when the answer runs.
    if (done)
        post_([done = std::move(done), game] {
            done(SavedGameRequestStatus::AuthenticationError, game);
        });
}

}  // namespace engine
