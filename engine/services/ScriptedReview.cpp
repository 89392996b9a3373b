/*
 * Answers review calls from the scripted errors, copied at the call and left set for the next one.
 * Launching records the ticket without checking it.
 */
#include "engine/services/ScriptedReview.h"

#include <utility>

namespace engine {

void ScriptedReview::RequestReviewFlow(RequestDone done) {
    ++requests;
    std::optional<ReviewInfo> info;
    // A failing request uses up no ticket number.
    if (!requestError) info = ReviewInfo{nextTicket_++};
    post_([done = std::move(done), info, error = requestError] {
        if (done) done(info, error);
    });
}

void ScriptedReview::LaunchReviewFlow(const ReviewInfo& info, LaunchDone done) {
    ++launches;
    launched = info;
    post_([done = std::move(done), error = launchError] {
        if (done) done(error);
    });
}

}  // namespace engine
