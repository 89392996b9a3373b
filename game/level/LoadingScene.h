#pragma once

#include <memory>

namespace engine {
class World;
class GameObject;
}  // namespace engine
class GameManager;
class SoundBank;

// Scene 0: the long-lived game manager with its services, which survive every
// later load.
void BuildLoadingScene(engine::World& world);

// The manager's object with its services; returns it. Used by the loading
// scene and by tests that need the game frame without a scene list.
engine::GameObject* BuildGameManagerObject(engine::World& world);

// Puts the sound board, playing the bank's sounds, on the manager's object.
void AddSoundBoard(GameManager& manager, std::shared_ptr<SoundBank> bank);
