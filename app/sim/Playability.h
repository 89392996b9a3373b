#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

struct GameContent;

// How the playability sweep is run.
struct PlayabilityOptions {
    std::filesystem::path strokesFile;
    // Scene indices (1 and up); empty: every level of the content.
    std::vector<int> levels;
    // The drawings' size on the board, in times their recorded size (the board
    // still fits a drawing that would not fit it).
    float scale = 1.75f;
    // Drawings stretched across by this factor (about their middle) before they are
    // fitted to the board: a player who draws wider than the people of the file.
    float widen = 1.0f;
    // 0: every stroke of the file; N: N strokes spread evenly over it.
    int sample = 0;
    // Worker processes; 0: the machine's cores, at most 8.
    int jobs = 0;
    double timeLimit = 60.0;
    std::uint64_t seed = 1;
    float speedSlider = 0.0f;
    float stabilitySlider = 0.0f;
    // Off: no races against the bots (no first places).
    bool bots = true;
    // Off: no races alone (only first places against the bots are counted).
    bool alone = true;
    // Non-empty: only the strokes of this gesture.
    std::string gesture;
    // Also race every stroke alone in each bot lane, to compare the lanes.
    bool lanes = false;
    // Print JSON instead of tables.
    bool json = false;
    // Also list every stroke that did not finish alone: level, its place in the
    // strokes file, gesture, failure and how far it got.
    bool listFailures = false;
    // Non-empty: also write every run, one line each, to this file.
    std::filesystem::path runsFile;
};

// A drawing of the strokes file stretched across by `widen` about its middle.
std::vector<glm::vec3> Widened(std::vector<glm::vec3> points, float widen);

// Why a stroke did not finish a level alone within the time limit.
enum class Failure { None, JammedAtStart, HeldByPiece, Fell, TooSlow };

// One stroke raced on one level.
struct PlayabilityRun {
    int level = 0;
    int stroke = 0;
    // 0: alone in the player's lane; 1: against the bots; 2, 3: alone in a bot's lane.
    int mode = 0;
    bool finished = false;
    double raceSeconds = 0.0;
    int placing = 0;
    float progress = 0.0f;  // x gained from the spawn point
    int falls = 0;
    bool stuck = false;
    int legChanges = 0;
    int coins = 0;  // course coins picked up
    // Against the bots: some walker reached the end within the limit.
    bool anyoneFinished = false;
};

// What a run that did not finish failed by: jammed at the start (less than 5
// units from its spawn), held by a piece (the last 5-second check found it
// stuck), fell (it fell off at least once), else too slow.
Failure Classify(const PlayabilityRun& run);
const char* FailureName(Failure f);

// Records every stroke of the file as the board records a finger, races each
// alone and against the bots on each level, in parallel over worker processes,
// and prints the shares, median times, first places, failures by kind and by
// gesture. Returns the process exit code.
int RunPlayability(const std::shared_ptr<const GameContent>& content,
                   const PlayabilityOptions& options);
