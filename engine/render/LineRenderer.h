#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

// A polyline through an ordered list of points, drawn as a flat ribbon that faces the camera.
// Points are world positions (or local to the object when useWorldSpace is off). A new line has
// two points, both at the origin.
class LineRenderer : public Component {
  public:
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f};
    bool useWorldSpace = true;

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Grows (new points at the origin) or shrinks the list.
    void SetPositionCount(int count);
    // Sets point i; an index outside the list is ignored.
    void SetPosition(int index, const glm::vec3& position);
    glm::vec3 GetPosition(int index) const;
    // Appends a point.
    void AddPosition(const glm::vec3& position) { positions_.push_back(position); }
    void SetPositions(std::vector<glm::vec3> positions) { positions_ = std::move(positions); }
    const std::vector<glm::vec3>& positions() const { return positions_; }
    // The points in world space.
    std::vector<glm::vec3> WorldPositions() const;

  private:
    std::vector<glm::vec3> positions_{glm::vec3(0.0f), glm::vec3(0.0f)};
};

}  // namespace engine
