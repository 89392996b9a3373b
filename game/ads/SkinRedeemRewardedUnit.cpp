/*
 * Leaves a reward with the ad manager that adds kRewardCoins to the balance held when it runs: a
 * player with 100 coins then has 350.
 */
#include "game/ads/SkinRedeemRewardedUnit.h"

#include "game/ads/TavlinAdManager.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"

void SkinRedeemRewardedUnit::OnEarnedReward() {
    TavlinAdManager* manager = TavlinAdManager::Instance;
    if (manager == nullptr) return;
    manager->Reward = [] {
        if (GameManager::Instance == nullptr || !GameManager::Instance->PersistentData) return;
        PersistentData& data = *GameManager::Instance->PersistentData;
        data.SetPlayerCoins(data.PlayerCoins() + kRewardCoins);
    };
}
