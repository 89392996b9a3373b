#pragma once

// The paint on the course's ground and the land around the course, made from the level's own
// data so every level gets them: lines along the edges of the walkers' lanes, a line across the
// lanes every kDistanceMarkStep units from the start, a start line at mapStart and a chequered
// band just past mapEnd; land that carries the course's ground on past both of its ends and a
// meadow a step lower in front of it, so a wide window never shows where the world stops; and a
// dark floor deep in the pits, so a gap in the course reads as a drop rather than a hole into the
// sky. None of it has a collider.

#include <glm/glm.hpp>
#include <vector>

namespace engine {
class World;
class Transform;
}  // namespace engine
struct LevelContent;

// A line across the lanes every this many units along the course.
inline constexpr float kDistanceMarkStep = 10.0f;
// How far the land reaches past each end of the course's ground, and in front of it.
inline constexpr float kLandReach = 260.0f;
inline constexpr float kLandFront = 60.0f;
// The lane width when the level has a single lane.
inline constexpr float kSingleLaneWidth = 4.0f;

// The z of every lane edge of the level's walkers, nearest the camera first: halfway between
// neighbouring lanes, and half a lane out beyond the outer ones.
std::vector<float> LaneEdges(const LevelContent& level);

// The x of every line across the lanes: the start, each step after it before the finish.
std::vector<float> DistanceMarks(const LevelContent& level);

// Builds the marks, the land and the pit floor under one "Ground Marks" object.
void BuildGroundMarks(engine::World& world, const LevelContent& level);
