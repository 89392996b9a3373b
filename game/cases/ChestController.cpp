/*
 * Animates the chest that leads to the case screen. MoveUp and MoveDown call each other through
 * their tweens' completion callbacks, and isPlaying is tested only after a descent, so a cycle
 * once begun runs to its end. The first frame decides whether the chest appears and whether the
 * loop goes on.
 */
#include "game/cases/ChestController.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/CoinCaseOpenWithAdRewardedUnit.h"
#include "game/ads/TavlinAdManager.h"
#include "game/cases/CaseOpeningScreenUI.h"
#include "game/cases/CoinCaseController.h"

using Orvanth::CaseOpeningToolkit::Demo::CoinCaseController;

void ChestController::OnFirstFrame() {
    if (engine::Time::realtimeSinceStartup() < timeRequiredSinceAppStartup) {
        if (chestButton) chestButton->interactable = false;
        if (chestTransform) chestTransform->gameObject().SetActive(false);
        return;
    }
    // Starts before the availability test, so a chest with nothing to offer still rises and sinks
    // once before the cleared flag ends the loop.
    MoveUp();
    CoinCaseController* coinCase = coinCaseController.Get();
    if (!coinCase || !coinCase->IsCaseOnCooldown()) return;
    TavlinAdManager* ads = TavlinAdManager::Instance;
    if (!coinCase->IsWatchAdOnCooldown() && ads &&
        ads->IsRewardedAdAvailableOfType<CoinCaseOpenWithAdRewardedUnit>())
        return;
    isPlaying = false;
}

void ChestController::MoveUp() {
    if (!chestTransform) return;
    engine::GameObject& chest = chestTransform->gameObject();
    // Heights are measured from the controller, not from the picture's current place. With the
    // controller at y 100, upperLimit 15 and lowerLimit 5, the targets are 115 and 95.
    const glm::vec3 p = transform().position();
    engine::Ref<ChestController> self(this);
    // On real time, so the chest also bobs on the end-of-race panel, where the world stands still.
    engine::Tweens::Move(chest, {p.x, p.y + upperLimit, p.z}, 1.0f)
        .SetRealTime()
        .OnComplete([self] {
            if (ChestController* me = self.Get()) me->MoveDown();
        });
    const int d = engine::Random::Range(0, 100);
    if (d <= 50) {
        // The new sign stays in the field, so later cycles lean to this side until another draw
        // flips it.
        rotationPower = -rotationPower;
        ++flips_;
    }
    const glm::quat tilt(glm::radians(glm::vec3(0.0f, 0.0f, p.z + rotationPower)));
    engine::Tweens::Rotate(chest, tilt, 1.0f).SetRealTime();
}

void ChestController::MoveDown() {
    if (!chestTransform) return;
    engine::GameObject& chest = chestTransform->gameObject();
    const glm::vec3 p = transform().position();
    engine::Ref<ChestController> self(this);
    engine::Tweens::Move(chest, {p.x, p.y - lowerLimit, p.z}, 1.0f)
        .SetEase(engine::Ease::OutBounce)
        .SetRealTime()
        .OnComplete([self] {
            ChestController* me = self.Get();
            if (!me) return;
            ++me->cycles_;
            if (me->isPlaying) me->MoveUp();
        });
    // The constructor takes w first, so this is the identity rotation: the chest straightens up
    // while it sinks.
    engine::Tweens::Rotate(chest, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), 1.0f).SetRealTime();
}

void ChestController::OpenCaseOpeningUI() {
    isPlaying = false;
    if (caseOpeningScreenUI) caseOpeningScreenUI->OpenThis();
}
