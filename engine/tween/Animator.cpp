/*
 * Counts fired triggers by name and runs a trigger's clip at once on the object.
 */
#include "engine/tween/Animator.h"

#include "engine/core/GameObject.h"

namespace engine {

void Animator::SetTrigger(const std::string& trigger) {
    // Counted even when no clip plays or the component is inactive.
    ++fired_[trigger];
    auto it = clips_.find(trigger);
    if (it != clips_.end() && it->second && isActiveAndEnabled()) it->second(gameObject());
}

int Animator::TimesFired(const std::string& trigger) const {
    auto it = fired_.find(trigger);
    return it == fired_.end() ? 0 : it->second;
}

}  // namespace engine
