/*
 * Holds the run's one advert service in a function-local static, created on first use.
 */
#include "engine/services/Adverts.h"

#include <fmt/format.h>

namespace engine {

namespace {
std::shared_ptr<AdvertService>& CurrentAdvertService() {
    static std::shared_ptr<AdvertService> service;
    return service;
}
}  // namespace

std::string AdError::ToString() const {
    return fmt::format("{} (code {})", message, code);
}

void SetAdvertService(std::shared_ptr<AdvertService> service) {
    CurrentAdvertService() = std::move(service);
}

// The pointer does not own the service; setting another one may destroy it, so fetch it anew.
AdvertService* GetAdvertService() {
    return CurrentAdvertService().get();
}

}  // namespace engine
