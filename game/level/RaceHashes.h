#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/content/ContentLoader.h"
#include "game/level/HeadlessRace.h"

// The races whose results are kept as hashes of every body's final place: each level of the
// content with a few strokes of the leg library and a few seeds. A change of physics, compiler
// or library that moves any body of any of them shows as a changed hash.
struct RaceHashCase {
    int leg = 0;  // recording of the leg library
    std::uint64_t seed = 1;
    bool bots = true;
};

// The cases played on every level.
const std::vector<RaceHashCase>& RaceHashCases();

// Plays one case on scene `scene` (1 and up) of the content; drawn as
// HeadlessRaceOptions::drawn (the hash is the same either way).
HeadlessRaceResult PlayRaceHashCase(const std::shared_ptr<const GameContent>& content, int scene,
                                    const RaceHashCase& race, bool drawn = true);

// One row of the stored table: the level's file and name, the case, the hash ("%016x") and,
// to show what moved, whether the player finished, the race seconds and the placing.
nlohmann::json RaceHashRow(const LevelContent& level, const RaceHashCase& race,
                           const HeadlessRaceResult& result);

// The whole table: every case on every level of the content, in scene order.
nlohmann::json RaceHashTable(const std::shared_ptr<const GameContent>& content);
