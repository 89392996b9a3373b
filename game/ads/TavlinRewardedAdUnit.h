#pragma once

#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/services/Adverts.h"
#include "engine/time/Routine.h"

// The class name of a unit kind, as the advert log lines and events name it
// ("EndLevelBonusRewardedUnit").
std::string RewardedUnitClassName(std::type_index kind);

// One advert placement of the game. It keeps one rewarded advert loaded at all times, loads the
// next one after every showing, retries a failed load every 10 seconds of game time (with its
// targeting keywords, then without them until a load succeeds), and knows what the player gets
// for watching. Units are shared assets: the ad manager registers them by class, asks them for
// their loaded advert, shows it, and runs the reward they leave behind when the app resumes.
class TavlinRewardedAdUnit : public std::enable_shared_from_this<TavlinRewardedAdUnit> {
  public:
    virtual ~TavlinRewardedAdUnit() = 0;

    // The advert network's id of this placement.
    std::string unitId;
    // Targeting keywords added to each load request while keywords are in use.
    std::vector<std::string> keywords;

    // The advert loaded now, or nothing.
    const std::shared_ptr<engine::RewardedAd>& LoadedRewardedAd() const {
        return _loadedRewardedAd;
    }

    // Begins loading. The ad manager calls it once the advert network has started.
    void StartWorking();
    // The player has earned the reward of this unit's advert: leaves the reward with the ad
    // manager, which runs it when the app resumes.
    void GrantReward();

    // This unit's class name.
    std::string ClassName() const { return RewardedUnitClassName(typeid(*this)); }

  protected:
    // Sets the ad manager's pending reward to what this unit grants.
    virtual void OnEarnedReward() {}

  private:
    void RequestRewarded();
    void RequestRewardedDelayed();
    engine::Routine CO_RequestRewarded();
    void RegisterRewardedEvents();
    void OnAdFailedToLoad(const std::optional<engine::AdError>& error);
    void OnAdLoaded();

    bool _keywordsFailed = false;
    const engine::WaitForSeconds _adRequestDelay{10.0f};
    std::shared_ptr<engine::RewardedAd> _loadedRewardedAd;
};
