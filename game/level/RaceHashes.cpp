/*
 * Replays a fixed list of leg, seed and bots combinations as headless races and turns the outcomes
 * into JSON. RaceHashTable drives it: for each level it plays every case through PlayRaceHashCase
 * and hands the result to RaceHashRow. No state passes from one race to the next here, as each
 * gets its own options and HeadlessRace.
 */
#include "game/level/RaceHashes.h"

#include <fmt/format.h>

#include <filesystem>
#include <stdexcept>

const std::vector<RaceHashCase>& RaceHashCases() {
    // The recording the bots redraw with, and two others, against the bots and alone.
    static const std::vector<RaceHashCase> cases = {
        {0, 1, true},
        {5, 3, true},
        {17, 8, false},
    };
    return cases;
}

HeadlessRaceResult PlayRaceHashCase(const std::shared_ptr<const GameContent>& content, int scene,
                                    const RaceHashCase& race, bool drawn) {
    // Checked before the unchecked index below; the listed cases need at least 18 recordings,
    // since the highest leg is 17. A throw here also ends RaceHashTable without a table.
    if (race.leg < 0 || race.leg >= static_cast<int>(content->legs.records.size()))
        throw std::runtime_error(fmt::format("the leg library has no recording {} (it holds {})",
                                             race.leg, content->legs.records.size()));
    HeadlessRaceOptions options;
    options.level = scene;
    options.playerStroke = content->legs.records[static_cast<std::size_t>(race.leg)].worldPositions;
    options.bots = race.bots;
    options.seed = race.seed;
    options.drawn = drawn;
    HeadlessRace headless(content, options);
    return headless.Run();
}

nlohmann::json RaceHashRow(const LevelContent& level, const RaceHashCase& race,
                           const HeadlessRaceResult& result) {
    // Only the file name is kept, so rows don't depend on the content's directory. The hash is
    // zero-padded text (255 gives "00000000000000ff"), because JSON readers that use doubles lose
    // integers above 2^53.
    return {{"level", std::filesystem::path(level.file).filename().string()},
            {"name", level.name},
            {"leg", race.leg},
            {"seed", race.seed},
            {"bots", race.bots},
            {"hash", fmt::format("{:016x}", result.hash)},
            {"finished", result.finished},
            {"raceSeconds", result.raceSeconds},
            {"placing", result.placing}};
}

nlohmann::json RaceHashTable(const std::shared_ptr<const GameContent>& content) {
    // Starts as an array so that content without levels gives [] and not null.
    nlohmann::json rows = nlohmann::json::array();
    // Level i is scene i + 1, as scene 0 is the loading scene.
    for (std::size_t i = 0; i < content->levels.size(); ++i)
        for (const RaceHashCase& race : RaceHashCases())
            rows.push_back(RaceHashRow(content->levels[i], race,
                                       PlayRaceHashCase(content, static_cast<int>(i) + 1, race)));
    return {{"about",
             "The expected hash of every body's final place after each race below (every level "
             "of scenes.json, a few leg recordings and seeds), checked by the race hash test. "
             "Renew with: inkstride-sim --race-hashes FILE (see README.md)."},
            {"races", rows}};
}
