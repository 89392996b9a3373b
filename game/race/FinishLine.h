#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/time/Routine.h"

namespace engine {
class TrailRenderer;
}

// The finish-line streak: a trail that jumps between two markers every 10 s
// of game time, so it draws a straight streak that fades after `time` seconds.
class FinishLine : public engine::Component {
  public:
    float time = 0;
    engine::Ref<engine::TrailRenderer> trailRenderer;
    engine::Ref<engine::Transform> startT;
    engine::Ref<engine::Transform> endT;

    void OnFirstFrame() override;

  private:
    engine::Routine moveSecondPlace();
    engine::Routine moveFirstPlace();
};
