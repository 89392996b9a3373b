/*
 * Turns what happens in the race into particle bursts. Each frame it polls the level for walkers,
 * the coin count and the end of the race, while strikes, hard landings and leg swaps arrive
 * through handlers that it adds to each walker it finds. Bursts from both routes end in Emit,
 * which drops them when there is no particle system or the count is not positive. The handlers are
 * registered under this object and removed again when it is destroyed.
 */
#include "game/race/RaceEffects.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/time/Time.h"
#include "game/race/LevelManager.h"
#include "game/race/RaceEffectPresets.h"
#include "game/walker/DWalker.h"

void RaceEffects::OnFrame() {
    if (!level || !particles) return;
    for (const engine::Ref<DWalker>* slot : {&level->player1, &level->player2, &level->player3})
        if (DWalker* w = slot->Get()) Watch(*w);
    // Compares with the previous frame's count, so going from 3 to 5 in one frame gives a single
    // sparkle. The count is stored even when nothing sparkles, so a drop is followed as well.
    if (level->coinsCollectedThisLevel > coins_ && level->player1) Sparkle(*level->player1);
    coins_ = level->coinsCollectedThisLevel;
    if (!cheered_ && level->gameState == GameState::Ended) {
        // Set before the placing is looked at, so the check runs once per race, won or not.
        cheered_ = true;
        if (level->GetPlayerPlacement() == 1) Confetti();
    }
}

void RaceEffects::OnDestroy() {
    for (const engine::Ref<DWalker>& w : watched_)
        if (DWalker* walker = w.Get()) {
            walker->OnLegContact.Remove(this);
            walker->OnHardLanding.Remove(this);
            walker->OnLegsMounted.Remove(this);
        }
}

// A point 1.2 below the body: a body at height 2 gives 0.8.
glm::vec3 RaceEffects::Feet(const DWalker& w) {
    const glm::vec3 body = w.mainBody ? w.mainBody->position() : glm::vec3(0.0f);
    return body - glm::vec3(0.0f, 1.2f, 0.0f);
}

void RaceEffects::Watch(DWalker& w) {
    // Runs every frame for each filled slot; without this search a walker would gain another set
    // of handlers per frame.
    for (const engine::Ref<DWalker>& seen : watched_)
        if (seen.Get() == &w) return;
    watched_.emplace_back(&w);
    engine::Ref<DWalker> walker(&w);
    engine::Ref<RaceEffects> self(this);
    w.OnLegContact.Add(this, [self, walker] {
        if (!self || !walker || !self->presets) return;
        // A small puff per strike, spaced out over all walkers.
        const RaceEffectPresets& p = *self->presets;
        const float now = static_cast<float>(engine::Time::time());
        // The time is shared by all walkers, and a skipped strike leaves it unchanged. With an
        // interval of 0.1, after dust at 5.00 a strike at 5.06 is skipped and one at 5.12 raises
        // dust.
        if (now - self->lastDust_ < p.stepDustInterval) return;
        self->lastDust_ = now;
        self->Dust(Feet(*walker), p.stepDust.count, p.stepDust.strength);
    });
    w.OnHardLanding.Add(this, [self, walker] {
        if (!self || !walker || !self->presets) return;
        const RaceEffectPresets& p = *self->presets;
        self->Dust(Feet(*walker), p.landingDust.count, p.landingDust.strength);
    });
    w.OnLegsMounted.Add(this, [self, walker] {
        if (!self || !walker || !walker->mainBody || !self->presets) return;
        self->Emit(walker->mainBody->position(), self->presets->legSwapPuff);
    });
}

void RaceEffects::Emit(const glm::vec3& at, const engine::ParticleBurst& burst) {
    if (particles && burst.count > 0) particles->Emit(at, burst);
}

// Scales a copy, as the presets are shared and const: speeds of 2 to 4 at strength 1.5 become 3 to
// 6. Callers must have checked that presets is set.
void RaceEffects::Dust(const glm::vec3& at, int count, float strength) {
    engine::ParticleBurst dust = presets->dust;
    dust.count = count;
    dust.speedMin *= strength;
    dust.speedMax *= strength;
    Emit(at, dust);
}

void RaceEffects::Sparkle(const DWalker& w) {
    if (!w.mainBody || !presets) return;
    Emit(w.mainBody->position() + glm::vec3(0.0f, 0.8f, 0.0f), presets->coinSparkle);
}

void RaceEffects::Confetti() {
    const engine::Camera* camera = engine::Camera::main();
    if (!camera || !presets) return;
    // Over the photo: in front of the camera, above the middle of its view (the confetti falls
    // on the real clock, as the race's time stands still).
    const glm::vec3 at = camera->transform().position() + camera->transform().forward() * 6.0f +
                         camera->transform().up() * 2.5f;
    for (const engine::ParticleBurst& burst : presets->winConfetti)
        Emit(at, burst);
}
