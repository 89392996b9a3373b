#pragma once

namespace engine {
class World;
class GameObject;
}  // namespace engine

// Scene 0: the long-lived game manager with its services, which survive every
// later load.
void BuildLoadingScene(engine::World& world);

// The manager's object with its services; returns it. Used by the loading
// scene and by tests that need the game frame without a scene list.
engine::GameObject* BuildGameManagerObject(engine::World& world);
