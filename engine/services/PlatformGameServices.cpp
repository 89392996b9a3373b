/*
 * Builds the folder-backed services with only `post` filled in, so the other options keep their
 * own defaults.
 */
#include "engine/services/PlatformGameServices.h"

#include "engine/services/DesktopGameServices.h"

namespace engine {

std::shared_ptr<GameServices> CreatePlatformGameServices(MainLoopPost post) {
    DesktopGameServicesOptions options;
    options.post = std::move(post);
    return std::make_shared<DesktopGameServices>(std::move(options));
}

}  // namespace engine
