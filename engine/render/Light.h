#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

// A directional light: it shines along its object's forward axis (+z). The renderer uses the
// first active and enabled one it finds. With shadows on, every opaque lit mesh a camera sees
// casts a shadow on the others through a shadow map: a square of 2 x shadowRadius world units
// across, centred shadowDistance units ahead of the camera, shadowResolution texels wide; the
// shadow takes shadowStrength of the light away, with softened edges.
class Light : public Component {
  public:
    glm::vec3 color{1.0f, 0.96f, 0.9f};
    float intensity = 1.0f;
    bool shadows = false;
    float shadowStrength = 0.6f;
    float shadowDistance = 14.0f;
    float shadowRadius = 16.0f;
    int shadowResolution = 1024;

    // The light's travel direction in world space.
    glm::vec3 direction() const;
};

// Scene-wide look: the ambient light every lit surface gets and the sky colour that cameras clear
// to when they clear to the sky. A horizon colour with alpha above 0 turns the sky into a gradient
// from the horizon colour at the bottom of the view to the sky colour at its top. The rim light is
// added at the edges of lit surfaces as they turn away from the camera, so that dark surfaces still
// show their shape.
struct RenderSettings {
    static glm::vec3& ambientLight();
    static glm::vec4& skyColor();
    static glm::vec4& skyHorizonColor();
    static glm::vec3& rimLight();
    // Puts both back to their defaults (scene loads and tests).
    static void Reset();
};

}  // namespace engine
