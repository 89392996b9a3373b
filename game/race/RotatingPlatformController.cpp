/*
 * Spins a platform frame by frame; bobbing is started once, on the first frame.
 */
#include "game/race/RotatingPlatformController.h"

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "game/race/HoveringPlatformController.h"

void RotatingPlatformController::OnFirstFrame() {
    if (yoyo) StartBobbing(*this, upperLimit, lowerLimit, delay);
}

void RotatingPlatformController::OnFrame() {
    // With direction -1 and rotateSpeed 90, a 0.02 s frame turns it by -1.8 degrees.
    const float a = direction * rotateSpeed * engine::Time::deltaTime();
    if (rotateHorizontal) {
        transform().Rotate(glm::vec3(0, 1, 0), a, engine::Space::World);
    } else {
        transform().Rotate(glm::vec3(0, 0, 1), a, engine::Space::Self);
    }
}
