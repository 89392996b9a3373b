#pragma once

#include <memory>
#include <vector>

#include "engine/core/World.h"

struct GameContent;
struct LevelContent;
class GameManager;

// How a level is built beyond its content file.
struct LevelBuildOptions {
    // Off: no bots come; the level races the player's walker alone (its player
    // count becomes 1), as the simulator's solo runs want.
    bool bots = true;
    // Off: nothing of the level is ever drawn (a headless race that takes no
    // pictures), so what only moves drawn meshes is not made: the walkers'
    // faces, the fade that keeps the walkers in sight and the legs' render
    // meshes. The race runs the same either way.
    bool drawn = true;
};

// Builds a level scene into the world: the camera rig with the follow camera,
// the drawing board's draw camera and board element, the static course, the
// leg builder, the player's walker, the race controller with the bot template,
// and the level's canvas (status, countdown, placing, coins and minimap).
// The game manager must exist.
void BuildLevelScene(engine::World& world, const GameContent& content, const LevelContent& level,
                     const LevelBuildOptions& options = {});

// Fills the game manager's leg library and cosmetic library from the content.
void FillGameLibraries(GameManager& manager, const GameContent& content);

// The game's build list: scene 0 the loading scene (with the libraries filled
// from the content), scenes 1 and up the content's levels in order.
std::vector<engine::SceneInfo> MakeGameScenes(std::shared_ptr<const GameContent> content,
                                              LevelBuildOptions options = {});
