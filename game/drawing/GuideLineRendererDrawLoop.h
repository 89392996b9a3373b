#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/time/Routine.h"

namespace engine {
class UILineRenderer;
}

// The hint on the drawing board before the first touch: an example stroke
// that draws itself point by point, holds when complete, and starts again.
class GuideLineRendererDrawLoop : public engine::Component {
  public:
    engine::Ref<engine::UILineRenderer> uILineRenderer;
    std::vector<glm::vec2> positions;

    // Starts the animation on this component.
    void StartLooping();
    // The animation; the race controller starts it on this component.
    engine::Routine loop();

  private:
    std::vector<glm::vec2> livePosToLoop;
    int indexor = 0;
};
