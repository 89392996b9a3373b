/*
 * Runs a review as two steps joined by a single-use ticket. The stored completion doubles as the
 * open-dialog flag, so setting it opens the dialog and clearing it closes it. Rate and Later both
 * end in Finish, which posts the completion.
 */
#include "engine/services/DesktopReview.h"

#include <utility>

#include "engine/platform/OpenUrl.h"

namespace engine {

DesktopReview::DesktopReview(Options options) : options_(std::move(options)) {}

void DesktopReview::RequestReviewFlow(RequestDone done) {
    const ReviewInfo info{nextTicket_++};
    tickets_.insert(info.ticket);
    options_.post([done = std::move(done), info] {
        if (done) done(info, std::nullopt);
    });
}

void DesktopReview::LaunchReviewFlow(const ReviewInfo& info, LaunchDone done) {
    std::optional<ReviewError> error;
    // Erasing comes first, so a launch refused because a dialog is open still uses up its ticket.
    if (tickets_.erase(info.ticket) == 0) {
        error = ReviewError{1, "the review ticket was not handed out or has been used"};
    } else if (DialogOpen()) {
        error = ReviewError{2, "a review dialog is already open"};
    }
    if (error) {
        options_.post([done = std::move(done), error] {
            if (done) done(error);
        });
        return;
    }
    // An empty `done` is replaced by a do-nothing one, since an empty pending_ would mean no
    // dialog.
    pending_ = done ? std::move(done) : [](std::optional<ReviewError>) {};
}

void DesktopReview::Rate() {
    if (!DialogOpen()) return;
    OpenURL(options_.reviewAddress);
    Finish();
}

void DesktopReview::Later() {
    Finish();
}

void DesktopReview::Finish() {
    if (!pending_) return;
    LaunchDone done = std::move(pending_);
    // A moved-from std::function has an unspecified state, so only this assignment surely closes
    // the dialog.
    pending_ = nullptr;
    options_.post([done = std::move(done)] { done(std::nullopt); });
}

}  // namespace engine
