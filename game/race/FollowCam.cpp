/*
 * Places the camera rig from one of two sources, chosen by the lock: jitter around a remembered
 * position while a shake runs, or the target's position. RequestShake gives up the lock, OnFrame
 * runs the shake down and takes the lock back, and OnAfterFrame then follows again.
 */
#include "game/race/FollowCam.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"
#include "game/frame/GameManager.h"
#include "game/frame/Refs.h"

void FollowCam::OnCreate() {
    GameManager* gm = GameManager::Instance;
    if (!gm || !gm->Refs) return;
    gm->Refs->followCam.Reset(this);
    gm->Refs->walkerCamera.Reset(this);
    gm->Refs->mainCam = mainCamera;
}

void FollowCam::LockOntoTarget(engine::Transform* t) {
    targetLocked = true;
    target.Reset(t);
}

void FollowCam::ReleaseLock(bool selfie) {
    targetLocked = false;
    if (selfie) takingASelfie = true;
}

void FollowCam::RequestShake(float _shakeDuration, float _shakeAmount) {
    posBeforeShakeRequest = transform().position();
    shakeDuration = _shakeDuration;
    shakeAmount = _shakeAmount;
    targetLocked = false;
}

void FollowCam::OnFrame() {
    if (shakeDuration > 0.0f && !targetLocked) {
        // The offset is taken from the remembered position, not from the last jitter, so the rig
        // cannot wander off.
        transform().SetLocalPosition(posBeforeShakeRequest +
                                     engine::Random::insideUnitSphere() * shakeAmount);
        // Scaled time: with the clock frozen a shake never runs down.
        shakeDuration -= engine::Time::deltaTime() * decreaseFactor;
    }
    // Tested after the countdown above, so the shake ends in the same frame its time runs out.
    if (shakeDuration <= 0.0f && !targetLocked) {
        shakeDuration = 0.0f;
        transform().SetPosition(posBeforeShakeRequest);
        targetLocked = true;
    }
}

void FollowCam::OnAfterFrame() {
    if (!targetLocked || takingASelfie || !target) return;
    const glm::vec3 t = target->position();
    transform().SetPosition({t.x, t.y + 3.0f, transform().position().z});
}
