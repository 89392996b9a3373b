/*
 * Scatters coin pictures at random points around a marker, lets them rest for half a second of
 * real time, then tweens each to the target and destroys it when its flight ends. The steps share
 * _coinList: SpawnCoins fills it and Flow empties it once the flights have begun, so
 * CollectRemainingCoins reaches just the pictures still waiting.
 */
#include "game/cases/EndGameUICoinManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/time/Random.h"
#include "engine/tween/Tween.h"
#include "game/frame/GameManager.h"
#include "game/frame/Pooler.h"

namespace Orvanth::CaseOpeningToolkit::Demo {

void EndGameUICoinManager::SpawnCoins(std::int32_t rewardAmount) {
    // The integer division drops the remainder: 120 coins give 2, which a draw of 3 turns into 6
    // pictures, while fewer than 50 coins give none.
    const std::int32_t count =
        (rewardAmount / 50) * engine::Random::Range(minSpawnCount, maxSpawnCount);
    engine::GameObject* marker = spawnMarker.Get();
    const glm::vec3 centre = marker ? marker->transform().position() : transform().position();
    engine::Transform* parent = caseOpeningPanel ? &caseOpeningPanel->transform() : nullptr;
    for (std::int32_t i = 0; i < count && coinTemplate; ++i) {
        engine::GameObject* coin =
            world().Instantiate(coinTemplate, centre, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), parent);
        coin->transform().SetLocalScale(
            glm::vec3(1.0f));  // the panel's scale, as its other pictures
        const glm::vec2 dir = engine::Random::insideUnitCircle();
        const float r = engine::Random::Range(minSpawnRadius, maxSpawnRadius);
        coin->transform().SetPosition({centre.x + dir.x * r, centre.y + dir.y * r, centre.z});
        coin->SetActive(true);
        _coinList.emplace_back(coin);
    }
    // A second burst during the wait joins the same list; the first Flow to wake sends both bursts
    // off and the later one finds the list empty.
    StartRoutine(Flow());
}

engine::Routine EndGameUICoinManager::Flow() {
    // Wait on a named object: g++ 12 mishandles temporaries inside a co_await operand.
    static const engine::WaitForSecondsRealtime kHalf{0.5f};
    const bool shared = GameManager::Instance && GameManager::Instance->YieldPool;
    const engine::WaitForSecondsRealtime& wait =
        shared ? GameManager::Instance->YieldPool->yielder_real_half : kHalf;
    co_await wait;
    for (auto& ref : _coinList) {
        engine::GameObject* coin = ref.Get();
        // A picture destroyed during the wait reads as null here.
        if (!coin) continue;
        const glm::vec3 to = gatheringTarget ? gatheringTarget->transform().position()
                                             : coin->transform().position();
        // The callback keeps a Ref, so a picture destroyed in mid-flight is not destroyed again.
        engine::Ref<engine::GameObject> flying(coin);
        engine::Tweens::Move(*coin, to, engine::Random::Range(0.5f, 1.0f))
            .SetEase(engine::Ease::OutBounce)
            .SetRealTime()
            .OnComplete([flying] {
                if (engine::GameObject* done = flying.Get()) done->world().Destroy(done);
            });
    }
    _coinList.clear();
}

void EndGameUICoinManager::ReturnToPool(engine::GameObject* _obj) {
    if (!_obj) return;
    // Hidden first, so without a pool the picture at least disappears from the screen.
    _obj->SetActive(false);
    if (Pooler* pool = GameManager::Instance ? GameManager::Instance->Pooler.Get() : nullptr)
        pool->Push(_obj->name(), _obj);
}

void EndGameUICoinManager::CollectRemainingCoins() {
    if (_coinList.empty()) return;
    for (auto& ref : _coinList)
        ReturnToPool(ref.Get());
    _coinList.clear();
}

}  // namespace Orvanth::CaseOpeningToolkit::Demo
