#pragma once

#include <cmath>
#include <glm/glm.hpp>

namespace t4vlin {

// Angle helpers in degrees for strokes in the x/y plane.
class Trigonometry {
  public:
    // Direction from origin to target in degrees (atan2 of the y and x
    // differences); z is ignored. Equal points give 0.
    static float GetAngle(const glm::vec3& target, const glm::vec3& origin) {
        return std::atan2(target.y - origin.y, target.x - origin.x) * (180.0f / kPi);
    }

    // The unit direction at this angle (degrees).
    static glm::vec2 toDirection(float degrees) {
        const float r = degrees * (kPi / 180.0f);
        return {std::cos(r), std::sin(r)};
    }

  private:
    static constexpr float kPi = 3.14159265358979323846f;
};

}  // namespace t4vlin
