/*
 * Holds the scene-wide look in file-level variables, shared by the whole program. The accessors
 * return references, so callers read and write through the same call, with no range check and no
 * notice of a change. A light's direction is worked out from its transform at each call.
 */
#include "engine/render/Light.h"

#include "engine/core/Transform.h"

namespace engine {

namespace {
const glm::vec3 kDefaultAmbient{0.35f, 0.36f, 0.40f};
const glm::vec4 kDefaultSky{0.53f, 0.74f, 0.92f, 1.0f};
glm::vec3 g_ambient = kDefaultAmbient;
glm::vec4 g_sky = kDefaultSky;
glm::vec4 g_horizon{0.0f};
glm::vec3 g_rim{0.0f};
// Alpha 0 leaves clouds, hills and fog off until a scene sets them.
glm::vec4 g_clouds{0.0f}, g_farRidge{0.0f}, g_nearRidge{0.0f}, g_fog{0.0f};
glm::vec2 g_fogRange{50.0f, 150.0f};
}  // namespace

glm::vec3 Light::direction() const {
    return glm::normalize(transform().forward());
}

glm::vec3& RenderSettings::ambientLight() {
    return g_ambient;
}
glm::vec4& RenderSettings::skyColor() {
    return g_sky;
}
glm::vec4& RenderSettings::skyHorizonColor() {
    return g_horizon;
}
glm::vec4& RenderSettings::skyCloudColor() {
    return g_clouds;
}
glm::vec4& RenderSettings::skyFarRidgeColor() {
    return g_farRidge;
}
glm::vec4& RenderSettings::skyNearRidgeColor() {
    return g_nearRidge;
}
glm::vec4& RenderSettings::fogColor() {
    return g_fog;
}
glm::vec2& RenderSettings::fogRange() {
    return g_fogRange;
}
glm::vec3& RenderSettings::rimLight() {
    return g_rim;
}
// Assigns in place, so references already handed out stay valid and see the defaults. The fog
// range is written out here and at its definition; keep the two equal.
void RenderSettings::Reset() {
    g_ambient = kDefaultAmbient;
    g_sky = kDefaultSky;
    g_horizon = glm::vec4(0.0f);
    g_rim = glm::vec3(0.0f);
    g_clouds = g_farRidge = g_nearRidge = g_fog = glm::vec4(0.0f);
    g_fogRange = {50.0f, 150.0f};
}

}  // namespace engine
