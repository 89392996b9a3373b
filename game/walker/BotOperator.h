#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/time/Routine.h"

class DWalker;

// Drives a bot walker: claims a bot slot of the race controller and tags the
// body after it, gives the bot recorded legs after a short hesitation, and
// every 5 s of the race gives it new legs at once when it made too little
// progress.
class BotOperator : public engine::Component {
  public:
    // The bot's own walker.
    engine::Ref<DWalker> machine;
    // The body position at the last progress check; zero means none made yet.
    glm::vec3 previousStuckCheckPos{0.0f};

    void OnFirstFrame() override;

    bool isSettled() const { return settled; }

  private:
    engine::Routine RequestLegs(bool immediate);
    engine::Routine StuckDetection();

    bool settled = false;
};
