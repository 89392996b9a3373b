#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

// A ray from the camera through a screen point.
struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

// Looks at the world from its object along the object's local +z (the world is left-handed: x
// right, y up, z forward). Screen points are pixels with the origin at the bottom left of the
// screen; the z of a screen point is the distance from the camera along its forward axis, so a
// point at depth d in front of a camera at z = c looking down +z lies on the plane z = c + d.
class Camera : public Component {
  public:
    enum class ClearFlags { SolidColor, Sky, DepthOnly, Nothing };

    bool orthographic = false;
    float fieldOfView = 60.0f;      // vertical, degrees
    float orthographicSize = 5.0f;  // half the view height, world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;  // cameras draw from low to high depth
    // The part of the screen the camera draws into, as fractions of the screen: x, y, width,
    // height (origin at the bottom left).
    glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};
    ClearFlags clearFlags = ClearFlags::Sky;
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    // Objects whose layer bit is in the mask are drawn.
    unsigned cullingMask = 0xFFFFFFFFu;

    // The camera tagged "MainCamera" that is active and enabled (the first one), or nullptr.
    static Camera* main();

    // The camera's viewport in screen pixels: x, y, width, height.
    glm::vec4 pixelRect() const;
    float aspect() const;

    glm::mat4 projectionMatrix() const;
    // World to camera space followed by the flip into the right-handed space GL projections want.
    glm::mat4 worldToCameraMatrix() const;

    // Screen pixels (x, y) and depth z along the camera's forward axis to a world point.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    // A world point to screen pixels; z is its depth along the camera's forward axis (negative
    // behind the camera).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // A viewport point (0..1 across the camera's rect) and depth to a world point.
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    Ray ScreenPointToRay(const glm::vec2& screen) const;

  private:
    glm::vec3 ViewportToCamera(const glm::vec3& viewport) const;
    glm::mat4 cameraToWorld() const;  // position and rotation, no scale
};

}  // namespace engine
