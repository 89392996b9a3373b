#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/time/Routine.h"

namespace engine {
class Camera;
class GameObject;
class RectTransform;
}  // namespace engine

// The end-of-race coin burst: pooled coins thrown up near a marker that, half
// a second later, fly to the coin counter while the level's coins are counted
// into the balance.
class EndgameCoinManager : public engine::Component {
  public:
    engine::Ref<engine::Transform> gatheringTarget;
    // The balance's coin the burst flies to, `gatheringDepth` in front of `camera`. The point
    // is worked out when the coins set off, from where the window shows the coin then, so a
    // window of any shape (or one resized since the level was built) sends them to it. Without
    // them, or while the coin is hidden, the gathering point stays where it is.
    engine::Ref<engine::Camera> camera;
    engine::Ref<engine::RectTransform> counterIcon;
    float gatheringDepth = 0;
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
    void AimAtCounter();
    static void ReturnToPool(engine::GameObject* obj);

    std::vector<engine::Ref<engine::GameObject>> _coinList;
};
