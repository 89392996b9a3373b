/*
 * Converts between world, camera, viewport and screen space, and builds the matrices for drawing.
 * Screen conversions apply pixelRect and pass through viewport space, where 0..1 spans the
 * camera's rect. The point conversions compute the projection by hand instead of inverting the
 * matrix, so a change to the projection has to be made in both places. Depth stays in world units
 * throughout.
 */
#include "engine/render/Camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"

namespace engine {

Camera* Camera::main() {
    if (!World::HasCurrent()) return nullptr;
    for (Camera* c : World::Current().FindObjectsOfType<Camera>())
        if (c->enabled() && c->gameObject().CompareTag("MainCamera")) return c;
    return nullptr;
}

glm::vec4 Camera::pixelRect() const {
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    return {rect.x * w, rect.y * h, rect.z * w, rect.w * h};
}

float Camera::aspect() const {
    const glm::vec4 r = pixelRect();
    // A rect without height, as with a zero-sized screen, counts as square rather than dividing by
    // zero.
    return r.w > 0.0f ? r.z / r.w : 1.0f;
}

glm::mat4 Camera::projectionMatrix() const {
    // Keeps near above zero and far beyond near, as a projection would otherwise divide by zero:
    // near 0 and far 0 become 0.0001 and 0.0011.
    const float nearPlane = std::max(nearClipPlane, 1e-4f);
    const float farPlane = std::max(farClipPlane, nearPlane + 1e-3f);
    if (orthographic) {
        const float h = orthographicSize;
        const float w = h * aspect();
        return glm::ortho(-w, w, -h, h, nearPlane, farPlane);
    }
    return glm::perspective(glm::radians(fieldOfView), aspect(), nearPlane, farPlane);
}

glm::mat4 Camera::cameraToWorld() const {
    const Transform& t = transform();
    return glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
}

glm::mat4 Camera::worldToCameraMatrix() const {
    // Our cameras look down +z; GL's projections look down -z.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) *
           glm::inverse(cameraToWorld());
}

glm::vec3 Camera::ViewportToCamera(const glm::vec3& viewport) const {
    const float ndcX = viewport.x * 2.0f - 1.0f;
    const float ndcY = viewport.y * 2.0f - 1.0f;
    const float d = viewport.z;
    if (orthographic) return {ndcX * orthographicSize * aspect(), ndcY * orthographicSize, d};
    // Half the view height at depth 1. With a 60 degree field of view it is tan(30) = 0.577, so at
    // depth 10 the top edge lies 5.77 above the centre.
    const float halfH = std::tan(glm::radians(fieldOfView) * 0.5f);
    return {ndcX * d * halfH * aspect(), ndcY * d * halfH, d};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
    return glm::vec3(cameraToWorld() * glm::vec4(ViewportToCamera(viewport), 1.0f));
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const glm::vec3 local = glm::vec3(glm::inverse(cameraToWorld()) * glm::vec4(world, 1.0f));
    if (orthographic) {
        const float h = orthographicSize, w = h * aspect();
        return {(local.x / w + 1.0f) * 0.5f, (local.y / h + 1.0f) * 0.5f, local.z};
    }
    const float halfH = std::tan(glm::radians(fieldOfView) * 0.5f);
    // Avoids dividing by zero in the camera's own plane; the returned z is still the real depth.
    // Behind the camera the negative z mirrors x and y, so callers must check z before using them.
    const float z = std::abs(local.z) > 1e-12f ? local.z : 1e-12f;
    const float ndcX = local.x / (z * halfH * aspect());
    const float ndcY = local.y / (z * halfH);
    return {(ndcX + 1.0f) * 0.5f, (ndcY + 1.0f) * 0.5f, local.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    const glm::vec4 r = pixelRect();
    const glm::vec3 vp((screen.x - r.x) / std::max(r.z, 1e-6f),
                       (screen.y - r.y) / std::max(r.w, 1e-6f), screen.z);
    return ViewportToWorldPoint(vp);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec4 r = pixelRect();
    const glm::vec3 vp = WorldToViewportPoint(world);
    return {r.x + vp.x * r.z, r.y + vp.y * r.w, vp.z};
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
    const glm::vec3 nearPoint = ScreenToWorldPoint({screen, nearClipPlane});
    // Two points under the same pixel, one unit of depth apart, give the direction for both
    // projections: parallel rays when orthographic, spreading ones in perspective. The origin lies
    // at the near distance, not at the camera.
    const glm::vec3 farPoint = ScreenToWorldPoint({screen, nearClipPlane + 1.0f});
    Ray ray;
    ray.origin = nearPoint;
    ray.direction = glm::normalize(farPoint - nearPoint);
    return ray;
}

}  // namespace engine
