/*
 * Imitates cloud saves with an in-memory map of slots and queues of scripted statuses. Each
 * request is recorded, takes its status and touches the slots at once; only the completion is
 * delayed, by posting or holding it. A held answer therefore reports the state at the time of the
 * call, not at its release.
 */
#include "engine/services/ScriptedGameServices.h"

#include <utility>

namespace engine {

ScriptedGameServices::ScriptedGameServices(MainLoopPost post) : post_(std::move(post)) {}

void ScriptedGameServices::Answer(std::function<void()> answer) {
    // Once holding is switched off, new answers are posted directly and can overtake those still
    // queued, until ReleaseAnswers sends them.
    if (holding_) {
        held_.push_back(std::move(answer));
    } else {
        post_(std::move(answer));
    }
}

void ScriptedGameServices::ReleaseAnswers(std::size_t count) {
    // Zero or too large a count means the whole queue; with 2 held, both 0 and 7 release 2.
    if (count == 0 || count > held_.size()) count = held_.size();
    for (std::size_t i = 0; i < count; ++i) {
        post_(std::move(held_.front()));
        held_.pop_front();
    }
}

SavedGameRequestStatus ScriptedGameServices::Next(std::deque<SavedGameRequestStatus>& results) {
    if (results.empty()) return SavedGameRequestStatus::Success;
    SavedGameRequestStatus status = results.front();
    results.pop_front();
    return status;
}

SavedGameMetadata ScriptedGameServices::MetadataOf(const std::string& filename) const {
    SavedGameMetadata m;
    m.filename = filename;
    m.isOpen = true;
    // Uses find rather than operator[], so looking at an unknown name does not create a slot.
    if (auto it = slots.find(filename); it != slots.end()) {
        m.description = it->second.description;
        m.totalTimePlayed = it->second.playedTime;
        m.hasCoverImage = it->second.coverPng.has_value();
    }
    return m;
}

void ScriptedGameServices::Authenticate(SignInMode mode, SignInDone done) {
    ++signInCalls;
    signInModes.push_back(mode);
    SignInStatus status = defaultSignIn;
    if (!signInResults.empty()) {
        status = signInResults.front();
        signInResults.pop_front();
    }
    // Changes before the answer arrives, even while answers are held. With results {Success} and
    // the default Canceled, a first attempt signs in and a second signs out again.
    signedIn_ = status == SignInStatus::Success;
    Answer([done = std::move(done), status] {
        if (done) done(status);
    });
}

void ScriptedGameServices::OpenWithAutomaticConflictResolution(const std::string& filename,
                                                               DataSource,
                                                               ConflictResolutionStrategy,
                                                               OpenDone done) {
    opened.push_back(filename);
    SavedGameRequestStatus status = Next(openResults);
    SavedGameMetadata metadata;
    if (status == SavedGameRequestStatus::Success) {
        metadata = MetadataOf(filename);
    } else {
        metadata.filename = filename;
    }
    Answer([done = std::move(done), status, metadata] {
        if (done) done(status, metadata);
    });
}

void ScriptedGameServices::ReadBinaryData(const SavedGameMetadata& game, ReadDone done) {
    ++readCalls;
    SavedGameRequestStatus status = Next(readResults);
    std::vector<std::uint8_t> data;
    if (status == SavedGameRequestStatus::Success) {
        // A successful read of a name without a slot gives empty data.
        if (auto it = slots.find(game.filename); it != slots.end()) data = it->second.data;
    }
    // The lambda is mutable so that the bytes can be moved out to the callback instead of copied.
    Answer([done = std::move(done), status, data = std::move(data)]() mutable {
        if (done) done(status, std::move(data));
    });
}

void ScriptedGameServices::CommitUpdate(const SavedGameMetadata& game,
                                        const SavedGameMetadataUpdate& update,
                                        std::vector<std::uint8_t> data, CommitDone done) {
    // Recorded before the status is known, so failed commits are listed too. `data` is copied here
    // because the slot may take the original below.
    commits.push_back({game.filename, data, update});
    SavedGameRequestStatus status = Next(commitResults);
    if (status == SavedGameRequestStatus::Success) {
        Slot& slot = slots[game.filename];
        slot.data = std::move(data);
        if (update.playedTime) slot.playedTime = *update.playedTime;
        if (update.description) slot.description = *update.description;
        if (update.coverImagePng) slot.coverPng = update.coverImagePng;
    }
    // Read after the slot is changed, so success reports the new values and failure the old ones.
    SavedGameMetadata metadata = MetadataOf(game.filename);
    Answer([done = std::move(done), status, metadata] {
        if (done) done(status, metadata);
    });
}

}  // namespace engine
