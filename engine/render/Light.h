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
//
// A gradient sky follows the view: the horizon colour lies along the true horizon and the sky
// colour overhead, whichever way the camera looks, with a glow round the sun. Over it, each
// drawn where its alpha is above 0 (the alpha says how strongly): a layer of soft clouds high
// up, and two ranges of hills along the horizon, a hazy far one and a nearer one. Fog blends what
// lies far from the camera towards the fog colour: nothing up to the range's start, the fog
// colour's alpha of it from the range's end on.
struct RenderSettings {
    static glm::vec3& ambientLight();
    static glm::vec4& skyColor();
    static glm::vec4& skyHorizonColor();
    static glm::vec4& skyCloudColor();
    static glm::vec4& skyFarRidgeColor();
    static glm::vec4& skyNearRidgeColor();
    static glm::vec4& fogColor();
    static glm::vec2& fogRange();
    static glm::vec3& rimLight();
    // Puts both back to their defaults (scene loads and tests).
    static void Reset();
};

}  // namespace engine
