#pragma once

#include <cstdint>
#include <optional>

#include "engine/services/GameServices.h"
#include "engine/services/Review.h"

namespace engine {

// A review service for tests: requests and launches answer as the test says, on the main loop,
// and it counts what was asked.
class ScriptedReview final : public ReviewService {
  public:
    explicit ScriptedReview(MainLoopPost post) : post_(std::move(post)) {}

    // The error the next requests fail with; none: they hand out tickets.
    std::optional<ReviewError> requestError;
    // The error the next launches fail with; none: they succeed.
    std::optional<ReviewError> launchError;

    int requests = 0;
    int launches = 0;
    // The ticket of the last launch.
    std::optional<ReviewInfo> launched;

    void RequestReviewFlow(RequestDone done) override;
    void LaunchReviewFlow(const ReviewInfo& info, LaunchDone done) override;

  private:
    MainLoopPost post_;
    std::uint64_t nextTicket_ = 100;
};

}  // namespace engine
