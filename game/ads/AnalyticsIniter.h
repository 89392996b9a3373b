#pragma once

#include "engine/core/Component.h"

// Starts the analytics service that the advert code reports its problems to.
class AnalyticsIniter : public engine::Component {
  public:
    void OnFirstFrame() override;
};
