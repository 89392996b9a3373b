#pragma once

#include <memory>

#include "engine/services/GameServices.h"

namespace engine {

// The game services of the platform the program runs on: on the desktop, the folder-backed ones
// in their default folder; in a browser, none (no account to sign in to). Completions go through
// `post` to the main loop.
std::shared_ptr<GameServices> CreatePlatformGameServices(MainLoopPost post);

}  // namespace engine
