#pragma once

// The decoration of a level: hills far behind the course, a field reaching to them, trees beside
// it, clouds in the sky and an arch over the finish. Read from the level file's "scenery" list;
// built as plain meshes without colliders, so it never touches the race.

#include <vector>

#include "game/content/SceneryContent.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

// Builds the scenery under one "Scenery" object of the world, and returns that object.
engine::GameObject* BuildScenery(engine::World& world,
                                 const std::vector<SceneryItemContent>& items);
