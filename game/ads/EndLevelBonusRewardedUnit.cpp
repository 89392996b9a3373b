/*
 * Leaves a pending reward with the ad manager that, when run, passes the manager's RewardAmount to
 * the callback last given to PayInto; both are read at that moment, not when the advert is earned.
 */
#include "game/ads/EndLevelBonusRewardedUnit.h"

#include <utility>

#include "game/ads/TavlinAdManager.h"

namespace {

EndLevelBonusRewardedUnit::Payee& CurrentPayee() {
    static EndLevelBonusRewardedUnit::Payee payee;
    return payee;
}

}  // namespace

void EndLevelBonusRewardedUnit::PayInto(Payee payee) {
    CurrentPayee() = std::move(payee);
}

void EndLevelBonusRewardedUnit::OnEarnedReward() {
    TavlinAdManager* manager = TavlinAdManager::Instance;
    if (manager == nullptr) return;
    manager->Reward = [] {
        if (TavlinAdManager::Instance == nullptr || !CurrentPayee()) return;
        CurrentPayee()(TavlinAdManager::Instance->RewardAmount);
    };
}
