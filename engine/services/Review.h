#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

// Why a review step failed.
struct ReviewError {
    int code = 0;
    std::string message;
};

// The ticket a review-flow request hands out; it is good for one launch.
struct ReviewInfo {
    std::uint64_t ticket = 0;
};

// The platform's in-app review: first ask for a review flow, then launch it with the ticket.
//
// Every completion runs on the main loop, never inside the call that asked for it.
class ReviewService {
  public:
    // The ticket, or the error.
    using RequestDone = std::function<void(std::optional<ReviewInfo>, std::optional<ReviewError>)>;
    // Nothing on success.
    using LaunchDone = std::function<void(std::optional<ReviewError>)>;

    virtual ~ReviewService() = default;

    virtual void RequestReviewFlow(RequestDone done) = 0;
    // Shows the review flow; `done` follows once it is over (the platform does not tell whether
    // the player reviewed). A ticket that was not handed out or has been used fails.
    virtual void LaunchReviewFlow(const ReviewInfo& info, LaunchDone done) = 0;
};

// The review service of this run; the program sets it at start, tests set their own. Empty
// until set.
void SetReviewService(std::shared_ptr<ReviewService> service);
ReviewService* GetReviewService();

}  // namespace engine
