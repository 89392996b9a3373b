/*
 * Leaves a reward with the ad manager that marks the coin case as available; the manager runs it
 * when the app resumes, so GameManager is looked up then.
 */
#include "game/ads/CoinCaseOpenWithAdRewardedUnit.h"

#include "game/ads/TavlinAdManager.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"

void CoinCaseOpenWithAdRewardedUnit::OnEarnedReward() {
    TavlinAdManager* manager = TavlinAdManager::Instance;
    if (manager == nullptr) return;
    manager->Reward = [] {
        if (GameManager::Instance == nullptr || !GameManager::Instance->PersistentData) return;
        GameManager::Instance->PersistentData->sessionData.isCoinCaseAvailableAfterAd = true;
    };
}
