#include "engine/render/OcclusionFade.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/time/Time.h"

namespace engine {

bool OcclusionFade::SegmentCrossesBox(const glm::vec3& a, const glm::vec3& b, const glm::vec3& lo,
                                      const glm::vec3& hi) {
    // Slabs: the part of the segment (0..1) inside each pair of faces, narrowed axis by axis.
    const glm::vec3 d = b - a;
    float t0 = 0.0f, t1 = 1.0f;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-9f) {
            if (a[i] < lo[i] || a[i] > hi[i]) return false;
            continue;
        }
        float enter = (lo[i] - a[i]) / d[i], leave = (hi[i] - a[i]) / d[i];
        if (enter > leave) std::swap(enter, leave);
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
        if (t0 > t1) return false;
    }
    return true;
}

void OcclusionFade::Watch(MeshRenderer* renderer) {
    if (!renderer) return;
    for (const Watched& w : watched_)
        if (w.renderer == renderer) return;
    Watched w;
    w.renderer.Reset(renderer);
    watched_.push_back(std::move(w));
}

bool OcclusionFade::Hides(const MeshRenderer& renderer) const {
    for (const Watched& w : watched_)
        if (w.renderer == &renderer) return w.hides;
    return false;
}

void OcclusionFade::Update(Watched& w, const glm::vec3& eye, const glm::vec3* points, int count,
                           const glm::vec3& sightLo, const glm::vec3& sightHi, double now,
                           float step) {
    MeshRenderer* r = w.renderer.Get();
    if (!r) return;
    GameObject& o = r->gameObject();
    const MeshFilter* filter = w.filter.Get();
    if (!filter) {
        w.filter.Reset(o.GetComponent<MeshFilter>());
        filter = w.filter.Get();
    }
    const Mesh* mesh = filter ? filter->mesh.get() : nullptr;
    bool crosses = false;
    if (mesh && r->enabled() && o.activeInHierarchy()) {
        const unsigned long long placed = o.transform().WorldStamp();
        if (mesh != w.mesh || mesh->version() != w.meshVersion || !w.placedOnce ||
            placed != w.placed) {
            if (mesh != w.mesh || mesh->version() != w.meshVersion) {
                w.mesh = mesh;
                w.meshVersion = mesh->version();
                w.lo = mesh->boundsMin();
                w.hi = mesh->boundsMax();
            }
            w.placed = placed;
            w.placedOnce = true;
            w.toLocal = o.transform().worldToLocalMatrix();
            // The box's corners in the world, and the box on the world's axes
            // around them.
            const glm::mat4 toWorld = o.transform().localToWorldMatrix();
            for (int k = 0; k < 8; ++k) {
                const glm::vec3 corner(k & 1 ? w.hi.x : w.lo.x, k & 2 ? w.hi.y : w.lo.y,
                                       k & 4 ? w.hi.z : w.lo.z);
                const glm::vec3 p = glm::vec3(toWorld * glm::vec4(corner, 1.0f));
                w.worldLo = k == 0 ? p : glm::min(w.worldLo, p);
                w.worldHi = k == 0 ? p : glm::max(w.worldHi, p);
            }
            // A little slack, so that rounding never rules out what the exact
            // test below would find.
            const glm::vec3 slack = 1e-3f * (glm::vec3(1.0f) + (w.worldHi - w.worldLo));
            w.worldLo -= slack;
            w.worldHi += slack;
        }
        // The sight lines lie in the sight box: a renderer whose world box
        // misses it cannot be in the way.
        const bool near = glm::all(glm::lessThanEqual(w.worldLo, sightHi)) &&
                          glm::all(glm::lessThanEqual(sightLo, w.worldHi));
        if (near) {
            // Into the renderer's own frame, where its bounds are a box on the axes.
            const glm::vec3 localEye = glm::vec3(w.toLocal * glm::vec4(eye, 1.0f));
            for (int i = 0; i < count && !crosses; ++i)
                crosses = SegmentCrossesBox(
                    localEye, glm::vec3(w.toLocal * glm::vec4(points[i], 1.0f)), w.lo, w.hi);
        }
    }
    if (crosses) w.lastHid = now;
    w.hides = now - w.lastHid <= static_cast<double>(holdSeconds);
    const float goal = w.hides ? std::clamp(fadedOpacity, 0.0f, 1.0f) : 1.0f;
    if (r->opacity < goal)
        r->opacity = std::min(goal, r->opacity + step);
    else
        r->opacity = std::max(goal, r->opacity - step);
}

void OcclusionFade::OnAfterFrame() {
    const Camera* cam = camera.Get();
    const Transform* t = target.Get();
    if (!cam || !t) return;
    const Transform& view = cam->transform();
    const glm::vec3 eye = view.position();
    const glm::vec3 centre = t->position();
    const glm::vec3 side = view.right() * targetRadius, up = view.up() * targetRadius;
    glm::vec3 points[4] = {centre, centre - side, centre + side, centre + up};
    for (glm::vec3& p : points) {
        const glm::vec3 toEye = eye - p;
        const float distance = glm::length(toEye);
        // Short of the point: what it sits in or touches is not in the way.
        p += distance > margin ? toEye * (margin / distance) : toEye;
    }
    const double now = Time::unscaledTime();
    const float seconds = std::max(fadeSeconds, 1e-3f);
    const float step =
        Time::unscaledDeltaTime() * (1.0f - std::clamp(fadedOpacity, 0.0f, 1.0f)) / seconds;
    glm::vec3 sightLo = eye, sightHi = eye;
    for (const glm::vec3& p : points) {
        sightLo = glm::min(sightLo, p);
        sightHi = glm::max(sightHi, p);
    }
    for (Watched& w : watched_)
        Update(w, eye, points, 4, sightLo, sightHi, now, step);
    std::erase_if(watched_, [](const Watched& w) { return !w.renderer; });
}

void OcclusionFade::OnDisable() {
    for (Watched& w : watched_) {
        if (MeshRenderer* r = w.renderer.Get()) r->opacity = 1.0f;
        w.hides = false;
        w.lastHid = -1e9;
    }
}

}  // namespace engine
