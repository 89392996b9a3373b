/*
 * Throws a burst of pooled coins around a marker, waits a real-time half second, then tweens each
 * coin to a gathering point and gives it back to the pool on arrival. SpawnCoins fills the waiting
 * list and starts Flow, which empties it as the coins set off. Flow also tells the level to add
 * its coins to the balance, so the burst is what triggers the payment.
 */
#include "game/race/EndgameCoinManager.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/time/Random.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "game/frame/GameManager.h"
#include "game/frame/Pooler.h"
#include "game/race/LevelManager.h"

namespace {
const char* const kCoinPool = "coin r";
}

void EndgameCoinManager::SpawnCoins() {
    Pooler* pool = GameManager::Instance->Pooler.Get();
    // spawnCount is a float, so a fraction rounds up: 2.5 makes three coins.
    for (int i = 0; static_cast<float>(i) < spawnCount; ++i) {
        engine::GameObject* coin = pool ? pool->Pull(kCoinPool) : nullptr;
        if (!coin) continue;  // no pool "coin r": nothing to throw
        const glm::vec3 m = spawnMarker ? spawnMarker->position() : transform().position();
        // A factor on the height, not an offset: marker y 2 and u 3 give y 6.
        const float u = engine::Random::Range(1.0f, spawnRadius);
        const float v = engine::Random::Range(-spawnRadius, spawnRadius);
        coin->transform().SetPosition({m.x, m.y * u, m.z + v});
        const float w = engine::Random::Range(-55.0f, 55.0f);
        coin->transform().SetEulerAngles({90.0f, w, 0.0f});
        coin->SetActive(true);
        _coinList.emplace_back(coin);
    }
    StartRoutine(Flow());
}

engine::Routine EndgameCoinManager::Flow() {
    // Wait on a named object: g++ 12 mishandles temporaries inside a co_await operand.
    const auto& wait = GameManager::Instance->YieldPool->yielder_real_half;
    co_await wait;
    LevelManager* level = GameManager::Instance->Refs->LevelManager.Get();
    // Aim first: the loop reads the target's position as it creates each tween.
    if (level && level->endgameCoinManager) level->endgameCoinManager->AimAtCounter();
    for (auto& ref : _coinList) {
        engine::GameObject* coin = ref.Get();
        if (!coin) continue;
        engine::Transform* target = nullptr;
        if (level && level->endgameCoinManager)
            target = level->endgameCoinManager->gatheringTarget.Get();
        const glm::vec3 to = target ? target->position() : coin->transform().position();
        engine::Ref<engine::GameObject> flying(coin);
        engine::Tweens::Move(*coin, to, engine::Random::Range(0.5f, 2.0f))
            .SetRealTime()
            .OnComplete([flying] { ReturnToPool(flying.Get()); });
    }
    // Flying coins belong to their tweens now; left here, CollectRemainingCoins would push them to
    // the pool too.
    _coinList.clear();
    // A bonus burst gets here as well and adds the level's coins once more; GrantBonusCoins counts
    // on it.
    if (level) level->UICountCoinsCollected();
}

void EndgameCoinManager::AimAtCounter() {
    if (!gatheringTarget || !camera || !counterIcon) return;
    if (!counterIcon->gameObject().activeInHierarchy()) return;
    const glm::vec2 at = counterIcon->ScreenBounds().center();
    gatheringTarget->SetPosition(camera->ScreenToWorldPoint({at.x, at.y, gatheringDepth}));
}

void EndgameCoinManager::ReturnToPool(engine::GameObject* obj) {
    if (!obj) return;
    obj->SetActive(false);
    if (Pooler* pool = GameManager::Instance ? GameManager::Instance->Pooler.Get() : nullptr)
        pool->Push(obj->name(), obj);
}

void EndgameCoinManager::CollectRemainingCoins() {
    if (_coinList.empty()) return;
    for (auto& ref : _coinList)
        ReturnToPool(ref.Get());
    _coinList.clear();
}
