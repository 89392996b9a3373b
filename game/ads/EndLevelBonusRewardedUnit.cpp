#include "game/ads/EndLevelBonusRewardedUnit.h"

#include "game/ads/TavlinAdManager.h"
#include "game/frame/GameManager.h"
#include "game/frame/Refs.h"
#include "game/race/LevelManager.h"

void EndLevelBonusRewardedUnit::OnEarnedReward() {
    TavlinAdManager* manager = TavlinAdManager::Instance;
    if (manager == nullptr) return;
    manager->Reward = [] {
        // The level may have gone while the advert was on the screen; then there is nothing
        // to pay into.
        if (GameManager::Instance == nullptr || !GameManager::Instance->Refs) return;
        LevelManager* level = GameManager::Instance->Refs->LevelManager.Get();
        if (level == nullptr || TavlinAdManager::Instance == nullptr) return;
        level->GrantBonusCoins(TavlinAdManager::Instance->RewardAmount);
    };
}
