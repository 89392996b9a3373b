#pragma once

#include <cstdint>

#include "engine/core/Component.h"

// Sits beside the ad manager; holds the skin id set in the scene for a skin reward.
class RewardsContainer : public engine::Component {
  public:
    std::int64_t currentSkinRewardId = 0;
};
