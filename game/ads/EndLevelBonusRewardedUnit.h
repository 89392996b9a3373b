#pragma once

#include "game/ads/TavlinRewardedAdUnit.h"

// The end-of-race bonus advert: pays the finished race's coins times the ad manager's
// RewardAmount through the race controller.
class EndLevelBonusRewardedUnit : public TavlinRewardedAdUnit {
  protected:
    void OnEarnedReward() override;
};
