#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

// A directional light: it shines along its object's forward axis (+z). The renderer uses the
// first active and enabled one it finds.
class Light : public Component {
  public:
    glm::vec3 color{1.0f, 0.96f, 0.9f};
    float intensity = 1.0f;

    // The light's travel direction in world space.
    glm::vec3 direction() const;
};

// Scene-wide look: the ambient light every lit surface gets and the sky colour that cameras clear
// to when they clear to the sky.
struct RenderSettings {
    static glm::vec3& ambientLight();
    static glm::vec4& skyColor();
    // Puts both back to their defaults (scene loads and tests).
    static void Reset();
};

}  // namespace engine
