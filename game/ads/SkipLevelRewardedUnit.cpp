/*
 * Leaves a reward with the ad manager that reports the skip to analytics, then moves the player on
 * one scene.
 */
#include "game/ads/SkipLevelRewardedUnit.h"

#include <fmt/format.h>

#include "engine/core/World.h"
#include "engine/services/Analytics.h"
#include "game/ads/TavlinAdManager.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"

void SkipLevelRewardedUnit::OnEarnedReward() {
    TavlinAdManager* manager = TavlinAdManager::Instance;
    if (manager == nullptr) return;
    manager->Reward = [] {
        if (engine::AnalyticsService* analytics = engine::GetAnalyticsService())
            analytics->NewErrorEvent(
                engine::AnalyticsSeverity::Info,
                fmt::format("{} Level Skip Rewarded", TavlinAdManager::DEBUG_PREFIX));
        if (GameManager::Instance == nullptr || !GameManager::Instance->PersistentData) return;
        PersistentData& data = *GameManager::Instance->PersistentData;
        // Read when the reward runs, not when it is earned. With scene 4 active, 5 is stored as
        // the place to continue from, and saved before the load begins.
        const int next = engine::SceneManager::GetActiveSceneIndex() + 1;
        data.liveSaveData.levelLeftOffIndex = next;
        data.SaveFile();
        engine::SceneManager::LoadScene(next);
    };
}
