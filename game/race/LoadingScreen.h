#pragma once

#include "engine/core/Component.h"
#include "engine/time/Routine.h"

// Scene 0: waits a quarter of a second, then opens the level where the player
// left off (level 1 for a new player).
class LoadingScreen : public engine::Component {
  public:
    void OnFirstFrame() override;

  private:
    engine::Routine CO_Loading();
    const engine::WaitForSeconds _waitDelay{0.25f};
};
