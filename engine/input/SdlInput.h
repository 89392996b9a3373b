#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <map>

union SDL_Event;

namespace engine {

// Turns SDL's events into the input feed: touches (finger ids numbered from 0 in the order the
// fingers go down, the lowest free number first), the mouse, and the keys the game reads (P for the
// debug key, Escape and the Android back key as Escape). Positions become screen pixels with the
// origin at the bottom left; window points are scaled to drawable pixels on high-DPI screens.
class SdlInput {
  public:
    // Handles one event; false when it is not input.
    bool Handle(const SDL_Event& event, glm::ivec2 windowSize, glm::ivec2 drawableSize);

  private:
    int FingerFor(std::int64_t sdlFinger, bool allocate);
    std::map<std::int64_t, int> fingers_;
};

}  // namespace engine
