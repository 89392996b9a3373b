#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "game/content/ContentLoader.h"

// Turns a finger's path over the drawing board into the world points the board
// hands to the player's walker, the way the board does it: the finger is read
// once a frame, a point is added when the finger has moved more than
// minDistanceBetweenPoints from the last one, and every point goes through the
// draw camera at the board's depth. The recorded strokes of the leg library and
// the simulator's strokes are made with it.
class StrokeRecorder {
  public:
    // mainCameraZ: the z of the level's main camera (it only moves the points' z).
    StrokeRecorder(const BoardContent& board, float mainCameraZ);

    // The longest stroke a recording plays, in seconds; later points are not reached.
    static constexpr double kMaxSeconds = 600.0;

    // path: the finger's screen positions (pixels, origin at the bottom left) with
    // their times in seconds, in time order. The first one is where the finger
    // goes down; it lifts one frame after the last (or after kMaxSeconds).
    std::vector<glm::vec3> Record(const std::vector<glm::vec3>& path) const;

    // One board point (screen pixels divided by the board's scale) to a world point.
    glm::vec3 ToWorld(glm::vec2 boardPoint) const;
    std::vector<glm::vec3> ToWorld(const std::vector<glm::vec2>& boardPoints) const;

  private:
    BoardContent board_;
    float depth_;
};
