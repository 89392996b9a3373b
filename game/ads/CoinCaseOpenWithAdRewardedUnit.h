#pragma once

#include "game/ads/TavlinRewardedAdUnit.h"

// The coin case's advert: lets the coin case open once more.
class CoinCaseOpenWithAdRewardedUnit : public TavlinRewardedAdUnit {
  protected:
    void OnEarnedReward() override;
};
