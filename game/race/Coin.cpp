/*
 * Spins the coin each frame; on the first touch by an object tagged D-Walker it reports to the
 * level, then destroys itself.
 */
#include "game/race/Coin.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/time/Time.h"
#include "game/frame/GameManager.h"
#include "game/race/LevelManager.h"

void Coin::OnFrame() {
    transform().Rotate(glm::vec3(0, 0, 1), speed * engine::Time::unscaledDeltaTime(),
                       engine::Space::Self);
}

void Coin::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("D-Walker")) return;
    if (gameObject().IsDestroying()) return;  // both sides of one entry in the same step
    // With no level registered the coin still goes, only uncounted.
    if (auto* level = GameManager::Instance->Refs->LevelManager.Get()) level->PickedCoin();
    engine::Destroy(&gameObject());
}
