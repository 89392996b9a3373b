#pragma once

#include <cstdint>

// A level's settings asset: the number of walkers it races. The race reads the
// count from the level's MapSettings; nothing reads this one.
struct LevelSettings {
    std::int32_t mapPlayerCount = 1;
};
