#include "game/race/RaceEffects.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/time/Time.h"
#include "game/frame/GameManager.h"
#include "game/frame/Refs.h"
#include "game/race/LevelManager.h"
#include "game/walker/DWalker.h"

void RaceEffects::OnFrame() {
    GameManager* gm = GameManager::Instance;
    LevelManager* level = gm && gm->Refs ? gm->Refs->LevelManager.Get() : nullptr;
    if (!level || !particles) return;
    for (const engine::Ref<DWalker>* slot : {&level->player1, &level->player2, &level->player3})
        if (DWalker* w = slot->Get()) Watch(*w);
    if (level->coinsCollectedThisLevel > coins_ && level->player1) Sparkle(*level->player1);
    coins_ = level->coinsCollectedThisLevel;
    if (!cheered_ && level->gameState == GameState::Ended) {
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

glm::vec3 RaceEffects::Feet(const DWalker& w) {
    const glm::vec3 body = w.mainBody ? w.mainBody->position() : glm::vec3(0.0f);
    return body - glm::vec3(0.0f, 1.2f, 0.0f);
}

void RaceEffects::Watch(DWalker& w) {
    for (const engine::Ref<DWalker>& seen : watched_)
        if (seen.Get() == &w) return;
    watched_.emplace_back(&w);
    engine::Ref<DWalker> walker(&w);
    engine::Ref<RaceEffects> self(this);
    w.OnLegContact.Add(this, [self, walker] {
        if (!self || !walker) return;
        // A small puff per strike, not more than four a second in all.
        const float now = static_cast<float>(engine::Time::time());
        if (now - self->lastDust_ < 0.25f) return;
        self->lastDust_ = now;
        self->Dust(Feet(*walker), 6, 1.0f);
    });
    w.OnHardLanding.Add(this, [self, walker] {
        if (self && walker) self->Dust(Feet(*walker), 28, 2.2f);
    });
    w.OnLegsMounted.Add(this, [self, walker] {
        if (!self || !walker || !walker->mainBody) return;
        engine::ParticleBurst puff;
        puff.count = 18;
        puff.colorA = {1.0f, 1.0f, 1.0f, 0.85f};
        puff.colorB = {0.85f, 0.88f, 0.95f, 0.7f};
        puff.speedMin = 1.5f;
        puff.speedMax = 3.5f;
        puff.sizeMin = 0.25f;
        puff.sizeMax = 0.5f;
        puff.gravity = 0.5f;
        puff.drag = 3.0f;
        puff.grow = 2.2f;
        self->particles->Emit(walker->mainBody->position(), puff);
    });
}

void RaceEffects::Dust(const glm::vec3& at, int count, float strength) {
    engine::ParticleBurst dust;
    dust.count = count;
    dust.colorA = {0.78f, 0.70f, 0.55f, 0.75f};
    dust.colorB = {0.92f, 0.88f, 0.78f, 0.6f};
    dust.spread = 0.9f;
    dust.speedMin = 0.6f * strength;
    dust.speedMax = 1.8f * strength;
    dust.sizeMin = 0.15f;
    dust.sizeMax = 0.35f;
    dust.gravity = -1.0f;
    dust.drag = 2.5f;
    dust.grow = 2.0f;
    particles->Emit(at, dust);
}

void RaceEffects::Sparkle(const DWalker& w) {
    if (!w.mainBody) return;
    engine::ParticleBurst sparkle;
    sparkle.count = 14;
    sparkle.colorA = {1.0f, 0.92f, 0.35f, 1.0f};
    sparkle.colorB = {1.0f, 1.0f, 0.85f, 1.0f};
    sparkle.speedMin = 2.0f;
    sparkle.speedMax = 4.0f;
    sparkle.sizeMin = 0.08f;
    sparkle.sizeMax = 0.16f;
    sparkle.lifeMin = 0.3f;
    sparkle.lifeMax = 0.6f;
    sparkle.gravity = -2.0f;
    sparkle.grow = 0.3f;
    particles->Emit(w.mainBody->position() + glm::vec3(0.0f, 0.8f, 0.0f), sparkle);
}

void RaceEffects::Confetti() {
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    // Over the photo: in front of the camera, above the middle of its view, falling on the
    // real clock (the race's time stands still).
    const glm::vec3 at = camera->transform().position() + camera->transform().forward() * 6.0f +
                         camera->transform().up() * 2.5f;
    const glm::vec4 colours[][2] = {{{0.95f, 0.25f, 0.3f, 1}, {1.0f, 0.55f, 0.2f, 1}},
                                    {{0.2f, 0.6f, 0.95f, 1}, {0.35f, 0.85f, 0.45f, 1}},
                                    {{1.0f, 0.85f, 0.2f, 1}, {0.75f, 0.35f, 0.9f, 1}}};
    for (const auto& pair : colours) {
        engine::ParticleBurst confetti;
        confetti.count = 40;
        confetti.colorA = pair[0];
        confetti.colorB = pair[1];
        confetti.spread = 1.0f;
        confetti.speedMin = 2.0f;
        confetti.speedMax = 5.0f;
        confetti.sizeMin = 0.08f;
        confetti.sizeMax = 0.16f;
        confetti.lifeMin = 2.5f;
        confetti.lifeMax = 4.0f;
        confetti.gravity = -2.5f;
        confetti.drag = 1.2f;
        confetti.unscaledTime = true;
        particles->Emit(at, confetti);
    }
}
