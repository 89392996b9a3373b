#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "engine/services/GameServices.h"
#include "engine/services/Review.h"

namespace engine {

// In-app review for the desktop. A request always hands out a fresh ticket; launching with it
// opens the game's own small review dialog, drawn by the game while DialogOpen() is true. The
// player rates (the review address opens with the system's handler, through OpenURL) or puts it
// off; either way the dialog closes and the launch completes. One dialog at a time: a launch
// while the dialog is open fails.
class DesktopReview final : public ReviewService {
  public:
    struct Options {
        // The page where the player writes the review.
        std::string reviewAddress;
        // Delivers completions to the main loop. Required.
        MainLoopPost post;
    };

    explicit DesktopReview(Options options);

    const std::string& reviewAddress() const { return options_.reviewAddress; }

    // --- the dialog ---
    bool DialogOpen() const { return static_cast<bool>(pending_); }
    // The player wants to rate: opens the review address and closes the dialog.
    void Rate();
    // The player puts it off: closes the dialog.
    void Later();

    // --- ReviewService ---
    void RequestReviewFlow(RequestDone done) override;
    void LaunchReviewFlow(const ReviewInfo& info, LaunchDone done) override;

  private:
    void Finish();

    Options options_;
    std::uint64_t nextTicket_ = 1;
    std::set<std::uint64_t> tickets_;
    LaunchDone pending_;
};

}  // namespace engine
