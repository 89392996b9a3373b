#pragma once

#include "game/ads/TavlinRewardedAdUnit.h"

// The skip-level advert: saves the next level as the one to continue from and loads it.
class SkipLevelRewardedUnit : public TavlinRewardedAdUnit {
  protected:
    void OnEarnedReward() override;
};
