/*
 * Ages the trail's points, then adds the current position; ageing comes before the emitting check
 * so that a stopped trail still runs out.
 */
#include "engine/render/TrailRenderer.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/time/Time.h"

namespace engine {

void TrailRenderer::OnEnable() {
    points_.clear();
}

void TrailRenderer::OnAfterFrame() {
    const double now = Time::time();
    points_.erase(std::remove_if(points_.begin(), points_.end(),
                                 [&](const Point& p) { return now - p.born > time; }),
                  points_.end());
    if (!emitting) return;
    const glm::vec3 here = transform().position();
    // Distance counts from the last recorded point, so slow movement adds up: at 0.04 a frame and
    // a minimum of 0.1, every third frame records.
    if (points_.empty() || glm::distance(points_.back().position, here) >= minVertexDistance)
        points_.push_back({here, now});
}

}  // namespace engine
