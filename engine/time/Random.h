#pragma once

#include <cstdint>
#include <glm/glm.hpp>

namespace engine {

// The game's random source: one seedable stream, so tests and replays repeat.
// Integer draws exclude the upper bound; float draws include both ends.
class Random {
  public:
    static void Seed(std::uint64_t seed);
    static std::uint64_t CurrentSeed();

    // min <= n < max; returns min when max <= min.
    static int Range(int minInclusive, int maxExclusive);
    // min <= x <= max (either order).
    static float Range(float minInclusive, float maxInclusive);
    // 0 <= x <= 1.
    static float value();
    // A uniform point inside (or on) the unit sphere / circle.
    static glm::vec3 insideUnitSphere();
    static glm::vec2 insideUnitCircle();

    static std::uint64_t NextBits();
};

}  // namespace engine
