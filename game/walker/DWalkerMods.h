#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Joint.h"

namespace engine {
class ConstantForce;
}
struct UpgradeConfig;
class PersistentData;
class DWalker;

// Turns the player's upgrade choices into physics: the speed slider sets how
// fast and how strongly the leg motor turns, the stability slider an extra
// downward force on the body. The force presses the walker onto what it stands
// on, so it acts while the body or a leg touches something: a walker in the air
// (a launch pad's throw, a drop off a step) flies on its own weight. Every walker
// that carries one is tuned from the player's save record, bots too.
class DWalkerMods : public engine::Component {
  public:
    // Computed motor speed (degrees per second); also used as the motor's force.
    float motorTargetVelocity = 0.0f;
    // Computed downward force on the body.
    float weight = 0.0f;

    // Recomputes both values from the save record and applies them.
    void Setup();

    void OnEnable() override;
    void OnFirstFrame() override;
    void OnPhysicsStep() override;
    void OnDisable() override;

  private:
    friend struct WalkerBuilder;
    friend struct DWalkerModsTestAccess;

    void GetValuesFromSaveFileAndCalculate();
    void SetupJointMotors();
    void SetupWeight();
    void OnPersistentDataInitialized();
    void OnSpeedSliderUpdated();
    void OnStabilitySliderUpdated();

    engine::Ref<engine::HingeJoint> motorJointRight;
    engine::Ref<engine::ConstantForce> weightConstantForce;
    // The walker whose legs decide whether the force acts; none: it always acts.
    engine::Ref<DWalker> walker_;
    std::shared_ptr<const UpgradeConfig> upgradeConfig;
    engine::JointMotor _motor;
    // The data object whose notifications this component listens to.
    engine::Ref<PersistentData> dataSource_;
};
