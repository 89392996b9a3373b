#pragma once

#include "game/ads/TavlinRewardedAdUnit.h"

// The skin case's advert: 250 coins.
class SkinRedeemRewardedUnit : public TavlinRewardedAdUnit {
  public:
    static constexpr float kRewardCoins = 250.0f;

  protected:
    void OnEarnedReward() override;
};
