/*
 * Fades renderers that stand between a camera and the things it should keep in view. After each
 * frame's moves, OnAfterFrame turns every target the camera sees into a few shortened sight lines
 * with a box round them, then tests the watched renderers' bounds against those lines and steps
 * their opacity towards faded or solid. The test goes from cheap to exact: world boxes first, then
 * segments in the renderer's own frame. Boxes and matrices are kept between frames until the mesh
 * or its placement changes.
 */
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
        // Parallel to these two faces: dividing by d would blow up, so the axis only asks whether
        // the start lies between them.
        if (std::abs(d[i]) < 1e-9f) {
            if (a[i] < lo[i] || a[i] > hi[i]) return false;
            continue;
        }
        // Where along the segment the two faces are met: from -2 to 2 against a box of -1 to 1,
        // enter is 0.25 and leave 0.75.
        float enter = (lo[i] - a[i]) / d[i], leave = (hi[i] - a[i]) / d[i];
        if (enter > leave) std::swap(enter, leave);
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
        // Equal values pass, so a segment that just touches a face or a corner counts as crossing.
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

void OcclusionFade::AlsoKeepInView(Transform* other, float radius) {
    if (!other) return;
    for (Other& o : others_)
        if (o.transform == other) {
            o.radius = radius;
            return;
        }
    Other o;
    o.transform.Reset(other);
    o.radius = radius;
    others_.push_back(std::move(o));
}

bool OcclusionFade::Hides(const MeshRenderer& renderer) const {
    for (const Watched& w : watched_)
        if (w.renderer == &renderer) return w.hides;
    return false;
}

void OcclusionFade::Update(Watched& w, const glm::vec3& eye, const std::vector<Sight>& sights,
                           double now, float step) {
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
        // The stamp stands for the placement: while it, the mesh and the mesh's version hold, the
        // boxes of an earlier frame are used again.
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
            // toLocal belongs to the old placement, so it is made again when next needed.
            w.toLocalKnown = false;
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
        bool localEyeMade = false;
        glm::vec3 localEye(0.0f);
        for (const Sight& sight : sights) {
            // A target's sight lines lie in its sight box: a renderer whose world box misses it
            // cannot be in their way.
            if (!glm::all(glm::lessThanEqual(w.worldLo, sight.hi)) ||
                !glm::all(glm::lessThanEqual(sight.lo, w.worldHi)))
                continue;
            // Into the renderer's own frame, where its bounds are a box on the axes.
            if (!localEyeMade) {
                if (!w.toLocalKnown) {
                    w.toLocal = o.transform().worldToLocalMatrix();
                    w.toLocalKnown = true;
                }
                localEye = glm::vec3(w.toLocal * glm::vec4(eye, 1.0f));
                localEyeMade = true;
            }
            for (const glm::vec3& p : sight.points)
                if (SegmentCrossesBox(localEye, glm::vec3(w.toLocal * glm::vec4(p, 1.0f)), w.lo,
                                      w.hi)) {
                    crosses = true;
                    break;
                }
            if (crosses) break;
        }
    }
    if (crosses) w.lastHid = now;
    // With holdSeconds at 0.3, a renderer last in the way at 10.0 counts as hiding until 10.3,
    // which stops flicker when a line grazes it. The far past in lastHid makes a new one start as
    // not hiding.
    w.hides = now - w.lastHid <= static_cast<double>(holdSeconds);
    const float goal = w.hides ? std::clamp(fadedOpacity, 0.0f, 1.0f) : 1.0f;
    // min and max stop the step at the goal, so the opacity does not overshoot it.
    if (r->opacity < goal)
        r->opacity = std::min(goal, r->opacity + step);
    else
        r->opacity = std::max(goal, r->opacity - step);
}

bool OcclusionFade::MakeSight(const Camera& cam, const glm::vec3& centre, float radius,
                              Sight* sight) const {
    const glm::vec3 seen = cam.WorldToViewportPoint(centre);
    if (seen.z <= 0.0f || seen.x < 0.0f || seen.x > 1.0f || seen.y < 0.0f || seen.y > 1.0f)
        return false;
    const Transform& view = cam.transform();
    const glm::vec3 eye = view.position();
    const glm::vec3 side = view.right() * radius, up = view.up() * radius;
    sight->points[0] = centre;
    sight->points[1] = centre - side;
    sight->points[2] = centre + side;
    sight->points[3] = centre + up;
    // The box starts at the eye because every sight line does; the loop then grows it by each
    // shortened end.
    sight->lo = sight->hi = eye;
    for (glm::vec3& p : sight->points) {
        const glm::vec3 toEye = eye - p;
        // At distance 10 and margin 0.5 the end moves 0.05 of the way back; within the margin it
        // becomes the eye itself, which also avoids dividing by zero.
        const float distance = glm::length(toEye);
        // Short of the point: what it sits in or touches is not in the way.
        p += distance > margin ? toEye * (margin / distance) : toEye;
        sight->lo = glm::min(sight->lo, p);
        sight->hi = glm::max(sight->hi, p);
    }
    return true;
}

void OcclusionFade::OnAfterFrame() {
    const Camera* cam = camera.Get();
    const Transform* t = target.Get();
    if (!cam || !t) return;
    sights_.clear();
    Sight sight;
    if (MakeSight(*cam, t->position(), targetRadius, &sight)) sights_.push_back(sight);
    std::erase_if(others_, [](const Other& o) { return !o.transform; });
    for (const Other& o : others_)
        if (MakeSight(*cam, o.transform->position(), o.radius, &sight)) sights_.push_back(sight);

    const glm::vec3 eye = cam->transform().position();
    const double now = Time::unscaledTime();
    const float seconds = std::max(fadeSeconds, 1e-3f);
    // The whole fade is covered in fadeSeconds: from 1 to 0.25 in 0.25 s at 60 frames a second,
    // each step is 0.05.
    const float step =
        Time::unscaledDeltaTime() * (1.0f - std::clamp(fadedOpacity, 0.0f, 1.0f)) / seconds;
    for (Watched& w : watched_)
        Update(w, eye, sights_, now, step);
    // Destroyed renderers can wait until after the loop, since Update returns at once for them.
    std::erase_if(watched_, [](const Watched& w) { return !w.renderer; });
}

void OcclusionFade::OnDisable() {
    for (Watched& w : watched_) {
        if (MeshRenderer* r = w.renderer.Get()) r->opacity = 1.0f;
        w.hides = false;
        // Forgets the last hit, so no hold time carries over when the component is enabled again.
        w.lastHid = -1e9;
    }
}

}  // namespace engine
