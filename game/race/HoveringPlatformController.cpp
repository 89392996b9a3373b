/*
 * Bobs an object with two functions that start each other: each runs a one-second tween whose
 * completion starts the opposite move. The limits travel in the captures, so changing the
 * component's fields after the start has no effect.
 */
#include "game/race/HoveringPlatformController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

namespace {

void MoveUp(engine::GameObject& obj, float up, float down);

void MoveDown(engine::GameObject& obj, float up, float down) {
    const glm::vec3 p = obj.transform().position();
    // The callback checks this Ref, so the chain ends once the platform is gone.
    engine::Ref<engine::GameObject> ref(&obj);
    engine::Tweens::Move(obj, {p.x, p.y - down, p.z}, 1.0f).OnComplete([ref, up, down] {
        if (ref) MoveUp(*ref, up, down);
    });
}

void MoveUp(engine::GameObject& obj, float up, float down) {
    const glm::vec3 p = obj.transform().position();
    engine::Ref<engine::GameObject> ref(&obj);
    engine::Tweens::Move(obj, {p.x, p.y + up, p.z}, 1.0f).OnComplete([ref, up, down] {
        if (ref) MoveDown(*ref, up, down);
    });
}

engine::Routine COR_DelayedStart(engine::GameObject* obj, float up, float down, float delay) {
    co_await engine::WaitForSeconds{delay};
    MoveUp(*obj, up, down);
}

}  // namespace

void StartBobbing(engine::Component& host, float upperLimit, float lowerLimit, float delay) {
    // A delay of 0 moves in this very call instead of going through a routine.
    if (delay != 0.0f) {
        host.StartRoutine(COR_DelayedStart(&host.gameObject(), upperLimit, lowerLimit, delay));
    } else {
        MoveUp(host.gameObject(), upperLimit, lowerLimit);
    }
}

void HoveringPlatformController::OnFirstFrame() {
    StartBobbing(*this, upperLimit, lowerLimit, delay);
}
