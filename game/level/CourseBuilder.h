#pragma once

#include <glm/glm.hpp>

#include "engine/core/Template.h"

namespace engine {
class Camera;
class GameObject;
class RectTransform;
class Transform;
class World;
}  // namespace engine
struct CoinBurstContent;
struct LevelContent;
class EndgameCoinManager;

// The name of the pool, and of its template, that the end-of-race burst pulls from.
inline constexpr const char* kBurstCoinPool = "coin r";

// Builds the level's moving course pieces and coins under `course`: finish-line
// streaks, bobbing and spinning platforms (a controller object and, beside it,
// the kinematic body that follows it), mills (kinematic rotors), launch pads and
// coins (triggers).
void BuildCoursePieces(engine::World& world, engine::Transform& course, const LevelContent& level);

// Gives an object the coin's look: a flat gold disc whose face looks along the
// object's local y (a coin turned by 90 degrees about x faces the camera and
// spins about its own z like a coin on its edge).
void AddCoinLook(engine::GameObject& coin);

// The burst coin the pool "coin r" hands out: the coin's look, no collider.
engine::Template MakeBurstCoinTemplate();

// The level's end-of-race coin burst. Its marker and its gathering point ride on
// the main camera, which the end-of-race photo moves: the coins appear in front
// of the photo and fly towards the balance's coin, `counterIcon`, wherever the window shows it
// when they set off. Until then (and without the icon) the gathering point is under
// `counterOnScreen` (fractions of the screen, origin at the bottom left).
EndgameCoinManager* BuildEndgameCoinManager(engine::World& world, engine::Camera& mainCamera,
                                            const CoinBurstContent& burst,
                                            glm::vec2 counterOnScreen,
                                            engine::RectTransform* counterIcon = nullptr);
