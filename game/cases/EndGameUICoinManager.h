#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/time/Routine.h"

namespace engine {
class GameObject;
}

namespace Orvanth::CaseOpeningToolkit::Demo {

// The coin case's payout burst: coin pictures scattered around a marker that, half a second
// later, fly to the balance and vanish.
class EndGameUICoinManager : public engine::Component {
  public:
    // Where the pictures fly to (the balance).
    engine::Ref<engine::GameObject> gatheringTarget;
    // The burst's centre.
    engine::Ref<engine::GameObject> spawnMarker;
    // Pictures per 50 coins: a draw from minSpawnCount (included) to maxSpawnCount (excluded).
    std::int32_t minSpawnCount = 0;
    std::int32_t maxSpawnCount = 0;
    float minSpawnRadius = 0.0f;
    float maxSpawnRadius = 0.0f;
    // Parent of the pictures.
    engine::Ref<engine::GameObject> caseOpeningPanel;
    // One coin picture.
    engine::Template coinTemplate;

    // Scatters (rewardAmount / 50) x a random multiplier pictures and starts their flight.
    void SpawnCoins(std::int32_t rewardAmount);
    // Hands the pictures that have not started flying to the object pool.
    void CollectRemainingCoins();

    // Pictures spawned and not yet sent flying (tests).
    const std::vector<engine::Ref<engine::GameObject>>& WaitingCoins() const { return _coinList; }

  private:
    engine::Routine Flow();
    static void ReturnToPool(engine::GameObject* _obj);

    std::vector<engine::Ref<engine::GameObject>> _coinList;
};

}  // namespace Orvanth::CaseOpeningToolkit::Demo
