#include "game/race/RaceFraming.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"
#include "game/race/FollowCam.h"
#include "game/race/LevelManager.h"
#include "game/walker/DWalker.h"

glm::vec2 RaceFraming::OpeningShot(const float* xs, const float* depths, int count, float rigX,
                                   float halfWidth) const {
    if (count <= 0 || halfWidth <= 1e-4f) return glm::vec2(0.0f);
    float lo = xs[0], hi = xs[0];
    for (int i = 1; i < count; ++i) {
        lo = std::min(lo, xs[i]);
        hi = std::max(hi, xs[i]);
    }
    const float slide = std::clamp((lo + hi) * 0.5f - rigX, -maxSlide, maxSlide);
    const float centre = rigX + slide;
    float back = 0.0f;
    for (int i = 0; i < count; ++i)
        back = std::max(back, (std::abs(xs[i] - centre) + sideRoom) / halfWidth - depths[i]);
    return {slide, std::clamp(back, 0.0f, maxPullBack)};
}

void RaceFraming::OnAfterFrame() {
    if (done_) return;
    // The race's end places the camera for the photo in the same frame.
    if (!follow || follow->takingASelfie || (level && level->gameState == GameState::Ended)) {
        done_ = true;
        return;
    }
    const bool racing = level && level->gameState == GameState::Playing;
    const float dt = static_cast<float>(engine::Time::deltaTime());
    if (racing) raced_ += dt;
    glm::vec2 want(racing ? lookAhead : 0.0f, 0.0f);
    // The opening shot: every walker out on the course in the picture.
    const engine::Camera* camera = gameObject().GetComponent<engine::Camera>();
    if (level && camera && raced_ < openingSeconds) {
        float xs[3], depths[3];
        int count = 0;
        const glm::vec3 eye =
            transform().parent() ? transform().parent()->position() : transform().position();
        const float camZ = eye.z + basePosition.z;
        for (const engine::Ref<DWalker>* slot : {&level->player1, &level->player2, &level->player3})
            if (const DWalker* w = slot->Get(); w && w->mainBody) {
                const glm::vec3 p = w->mainBody->position();
                xs[count] = p.x;
                depths[count] = p.z - camZ;
                ++count;
            }
        // The bots are the point of the shot: alone, the player is framed as usual.
        if (count > 1) {
            const float halfWidth =
                std::tan(glm::radians(camera->fieldOfView) * 0.5f) * camera->aspect();
            want = OpeningShot(xs, depths, count, eye.x, halfWidth);
        }
    }
    // About a second to swing to the shot, on game time (still when frozen).
    const float k = 1.0f - std::exp(-2.5f * dt);
    ahead_ += (want.x - ahead_) * k;
    back_ += (want.y - back_) * k;
    transform().SetLocalPosition(basePosition + glm::vec3(ahead_, lift, -back_));
    transform().SetLocalEulerAngles(baseRotation + glm::vec3(extraPitch, 0.0f, 0.0f));
}
