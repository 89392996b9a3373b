#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
}
class FollowCam;
class ObjectCreator;
class LevelManager;
class DWalkerItemLoadout;

// The key components of the scene that is loaded now. Each one enters itself;
// nothing clears a field when its scene goes, so a field may refer to a
// destroyed component (test it) until the next scene's component enters.
class Refs : public engine::Component {
  public:
    engine::Ref<::FollowCam> followCam;
    engine::Ref<engine::Camera> mainCam;
    engine::Ref<::ObjectCreator> ObjectCreator;
    engine::Ref<::LevelManager> LevelManager;
    engine::Ref<::DWalkerItemLoadout> PlayerLoadout;
    // The race controller and the camera rig again, as the walkers know them (game/walker's
    // WalkerRace and WalkerCamera); CurrentWalkerRace() and CurrentWalkerCamera() read them.
    engine::Ref<engine::Component> walkerRace;
    engine::Ref<engine::Component> walkerCamera;
};
