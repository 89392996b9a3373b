#pragma once

#include <functional>

#include "game/ads/TavlinRewardedAdUnit.h"

// The end-of-race bonus advert: pays the finished race's coins times the ad manager's
// RewardAmount into the race that offered it.
class EndLevelBonusRewardedUnit : public TavlinRewardedAdUnit {
  public:
    // What the bonus is paid into, given the multiplier. The race hands it over before it shows
    // the advert; the race may have gone by the time the advert pays, and then it pays nothing.
    using Payee = std::function<void(int multiplier)>;
    static void PayInto(Payee payee);

  protected:
    void OnEarnedReward() override;
};
