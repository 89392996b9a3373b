#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

// Leaves a ribbon behind its moving object: every frame (after all per-frame work) the object's
// world position is recorded when it has moved at least minVertexDistance from the last point, and
// each point lives `time` seconds of game time before it is dropped.
class TrailRenderer : public Component {
  public:
    struct Point {
        glm::vec3 position;
        double born;  // game time
    };

    float time = 1.0f;
    float minVertexDistance = 0.1f;
    float startWidth = 0.2f;
    float endWidth = 0.0f;
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
    bool emitting = true;

    // The living points, oldest first.
    const std::vector<Point>& points() const { return points_; }
    int positionCount() const { return static_cast<int>(points_.size()); }
    // Drops every point (an object that jumps should not draw a streak across the jump).
    void Clear() { points_.clear(); }

    void OnEnable() override;
    void OnAfterFrame() override;

  private:
    std::vector<Point> points_;
};

}  // namespace engine
