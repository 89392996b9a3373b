#include "game/race/RaceFraming.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "game/race/FollowCam.h"
#include "game/race/LevelManager.h"

void RaceFraming::OnAfterFrame() {
    if (done_) return;
    // The race's end places the camera for the photo in the same frame.
    if (!follow || follow->takingASelfie || (level && level->gameState == GameState::Ended)) {
        done_ = true;
        return;
    }
    const bool racing = level && level->gameState == GameState::Playing;
    // About a second to swing ahead once the race starts, on game time (still when frozen).
    const float k = 1.0f - std::exp(-2.5f * static_cast<float>(engine::Time::deltaTime()));
    ahead_ += ((racing ? lookAhead : 0.0f) - ahead_) * k;
    transform().SetLocalPosition(basePosition + glm::vec3(ahead_, lift, 0.0f));
    transform().SetLocalEulerAngles(baseRotation + glm::vec3(extraPitch, 0.0f, 0.0f));
}
