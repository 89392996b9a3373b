#include "game/race/KinematicFollower.h"

#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"

namespace {
// A frame's worth of samples beyond the lag is all a step needs; a hitch of a
// few frames is covered too.
constexpr double kKeep = 0.5;
}  // namespace

void KinematicFollower::OnFirstFrame() {
    Record();
}

void KinematicFollower::OnAfterFrame() {
    Record();
}

void KinematicFollower::Record() {
    if (!leader) return;
    const Sample s{engine::Time::time(), leader->position(), leader->rotation()};
    // Frames at time scale 0 add no time: the newest placement stands for that moment.
    if (!_path.empty() && _path.back().time >= s.time) {
        _path.back() = s;
    } else {
        _path.push_back(s);
    }
    while (_path.size() > 2 && _path[1].time < s.time - kKeep)
        _path.pop_front();
}

void KinematicFollower::OnPhysicsStep() {
    if (!leader || !rb) return;
    if (_path.empty()) Record();
    const double at = engine::Time::time() - kLag;
    // The first sample at or after `at`. The samples' times only grow and the
    // lag is short, so it is looked for from the newest back.
    std::size_t i = _path.size();
    while (i > 1 && _path[i - 1].time >= at)
        --i;
    glm::vec3 position = _path.back().position;
    glm::quat rotation = _path.back().rotation;
    if (at <= _path.front().time) {
        position = _path.front().position;
        rotation = _path.front().rotation;
    } else if (i < _path.size()) {
        const Sample& a = _path[i - 1];
        const Sample& b = _path[i];
        const float t = static_cast<float>((at - a.time) / (b.time - a.time));
        position = glm::mix(a.position, b.position, t);
        rotation = glm::slerp(a.rotation, b.rotation, t);
    }
    rb->MovePosition(position);
    rb->MoveRotation(rotation);
}
