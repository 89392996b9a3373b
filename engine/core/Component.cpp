/*
 * Connects a component to its object and world: transform and world come from the owner, and
 * routines go to the world's scheduler with this component as their key. The accessors need an
 * owner, which GameObject sets when it attaches the component.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const {
    return owner_->transform();
}
World& Component::world() const {
    return owner_->world();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already stored, so a component that is unattached, still being built or about to
    // be destroyed changes state without any hook running.
    if (!owner_ || owner_->building_ || pendingDestroy_) return;
    if (enabled) {
        if (owner_->activeInHierarchy_) world().ActivateComponent(*this);
    } else {
        world().DeactivateComponent(*this);
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy_ && live_;
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // A routine cannot run on an inactive object.
    if (!owner_ || !owner_->activeInHierarchy_) return {};
    return world().routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    world().routines().Stop(handle);
}

void Component::StopAllRoutines() {
    world().routines().StopAllOf(this);
}

}  // namespace engine
