#include "engine/services/PlatformGameServices.h"

#include "engine/services/DesktopGameServices.h"
#include "engine/services/NoAccountGameServices.h"

namespace engine {

std::shared_ptr<GameServices> CreatePlatformGameServices(MainLoopPost post) {
#ifdef __EMSCRIPTEN__
    // A browser has no player account: the save stays in the page's own store.
    return std::make_shared<NoAccountGameServices>(std::move(post));
#endif
    DesktopGameServicesOptions options;
    options.post = std::move(post);
    return std::make_shared<DesktopGameServices>(std::move(options));
}

}  // namespace engine
