/*
 * Keeps one shared service for the whole process in a function-local static, created on first use.
 */
#include "engine/services/Review.h"

namespace engine {

namespace {
std::shared_ptr<ReviewService>& CurrentReviewService() {
    static std::shared_ptr<ReviewService> service;
    return service;
}
}  // namespace

void SetReviewService(std::shared_ptr<ReviewService> service) {
    CurrentReviewService() = std::move(service);
}

ReviewService* GetReviewService() {
    // The pointer does not own the service.
    return CurrentReviewService().get();
}

}  // namespace engine
