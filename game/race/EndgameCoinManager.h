#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/time/Routine.h"

namespace engine {
class GameObject;
}

// The end-of-race coin burst: pooled coins thrown up near a marker that, half
// a second later, fly to the coin counter while the level's coins are counted
// into the balance.
class EndgameCoinManager : public engine::Component {
  public:
    engine::Ref<engine::Transform> gatheringTarget;
    engine::Ref<engine::Transform> spawnMarker;
    float spawnCount = 0;
    float spawnRadius = 0;

    // Makes a burst and starts its flight.
    void SpawnCoins();
    // Returns the coins of the current burst that have not started flying.
    void CollectRemainingCoins();

    // Coins of the current burst that are still waiting (for tests).
    const std::vector<engine::Ref<engine::GameObject>>& waitingCoins() const { return _coinList; }

  private:
    engine::Routine Flow();
    static void ReturnToPool(engine::GameObject* obj);

    std::vector<engine::Ref<engine::GameObject>> _coinList;
};
