#pragma once

#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/content/ContentLoader.h"

namespace engine {
class World;
class PhysicsWorld;
class FrameRunner;
}  // namespace engine
class LevelManager;
class DWalker;

// How a headless race is played.
struct HeadlessRaceOptions {
    // The level by scene index (1 and up).
    int level = 1;
    // When set, this level is played as scene `level` in place of the content's.
    std::optional<LevelContent> levelOverride;
    // The player's stroke in world points, as the drawing board hands it over.
    std::vector<glm::vec3> playerStroke;
    // Off: the level races the player alone.
    bool bots = true;
    // Off: no picture is ever taken of this race, so what only moves drawn
    // meshes is left out (LevelBuildOptions::drawn); the race runs the same.
    bool drawn = true;
    std::uint64_t seed = 1;
    // Race seconds (game time from the start) after which a race that has not
    // ended is given up.
    double timeLimit = 120.0;
    // Game seconds from the level's start to the finger going down on the board,
    // and from there to the finger lifting (when the stroke is handed over).
    double strokeStart = 0.5;
    double strokeDuration = 0.8;
    // The upgrade sliders of the player's record (percent).
    float speedSlider = 0.0f;
    float stabilitySlider = 0.0f;
};

struct WalkerRaceResult {
    std::string slot;  // "player1", "player2", "player3"
    std::string tag;
    float finalX = 0.0f;
    int falls = 0;
    int recoveries = 0;
    int stuckFlags = 0;
    bool stuck = false;
    int legChanges = 0;
};

struct HeadlessRaceResult {
    bool finished = false;
    // Game seconds from the start ("0") to the end, or to the time limit.
    double raceSeconds = 0.0;
    int placing = 0;
    // Course coins the player's walker picked up.
    int coins = 0;
    std::string placementText;
    float timeScale = 1.0f;
    std::vector<WalkerRaceResult> walkers;
    long long frames = 0;
    // Game seconds simulated in all (the countdown included).
    double gameSeconds = 0.0;
    double wallSeconds = 0.0;
    // Game seconds per wall-clock second.
    double speedup = 0.0;
    // Of every body's final position and rotation.
    std::uint64_t hash = 0;
};

// A level played headless as fast as the machine allows, frame by frame at
// 60 frames per second: the game manager with its libraries, a fresh save
// record in a temporary data folder, the level scene, the player's stroke
// handed over as the drawing board would, the bots and the whole race.
class HeadlessRace {
  public:
    HeadlessRace(std::shared_ptr<const GameContent> content, HeadlessRaceOptions options);
    ~HeadlessRace();
    HeadlessRace(const HeadlessRace&) = delete;
    HeadlessRace& operator=(const HeadlessRace&) = delete;

    // One frame of 1/60 s; the finger goes down and lifts at its times.
    void StepFrame();
    // Frames until the race has ended or was given up.
    HeadlessRaceResult Run();
    // True once the race has ended or the time limit has passed.
    bool Done() const;
    HeadlessRaceResult Result() const;

    engine::World& world() { return *world_; }
    LevelManager* level() const;

  private:
    std::shared_ptr<const GameContent> content_;
    HeadlessRaceOptions options_;
    std::filesystem::path dataFolder_;
    std::filesystem::path previousDataFolder_;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<engine::PhysicsWorld> physics_;
    std::unique_ptr<engine::FrameRunner> runner_;
    bool fingerDown_ = false;
    bool strokeGiven_ = false;
    double raceStart_ = -1.0;
    double raceEnd_ = -1.0;
    double wallSeconds_ = 0.0;
};

// A hash of the position and rotation of every rigid body of the world, in
// creation order.
std::uint64_t HashBodies(const engine::World& world);

// Removes the empty folders the races of this process left (each race empties its
// own as it ends). Runs by itself when the program exits; a process that ends with
// _exit calls it first.
void RemoveRaceFolders();
