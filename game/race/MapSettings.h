#pragma once

#include <cstdint>

// A level's course, set by the level's content file.
struct MapSettings {
    // Walkers in the level, the player's included: 1, 2 or 3.
    std::int32_t mapPlayerCount = 1;
    // Start of the course along x (nothing reads it).
    float mapStart = 0.0f;
    // The x at which the race ends; also the maximum of the minimap sliders.
    float mapEnd = 0.0f;
    // A walker whose body is below this height has fallen off the course.
    float mapBottomOverride = 0.0f;
};
