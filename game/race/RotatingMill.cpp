/*
 * Advances a body's rotation each physics step; multiplying delta on the right applies it about
 * the body's axes.
 */
#include "game/race/RotatingMill.h"

#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"

void RotatingMill::OnPhysicsStep() {
    if (!rb) return;
    const glm::quat delta =
        engine::EulerToQuat(EulerAngleVelocity * engine::Time::fixedDeltaTime());
    rb->MoveRotation(rb->rotation() * delta);
}
