#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"

// The world-space points of one recorded stroke, in drawing order, in exactly
// the form the drawing board hands to the player's walker.
struct LegRecording {
    std::vector<glm::vec3> worldPositions;
};

// Recorded strokes that bot walkers take their legs from. Bots draw indices 0
// to 48, so it holds at least 49.
class LegLibrary : public engine::Component {
  public:
    std::vector<LegRecording> records;
};
