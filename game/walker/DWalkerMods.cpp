#include "game/walker/DWalkerMods.h"

#include "engine/core/GameObject.h"
#include "engine/physics/ConstantForce.h"
#include "engine/physics/Rigidbody.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"
#include "game/data/UpgradeConfig.h"
#include "game/walker/DWalker.h"

void DWalkerMods::OnEnable() {
    GameManager* gm = GameManager::Instance;
    PersistentData* data = gm ? gm->PersistentData.Get() : nullptr;
    if (!data) return;
    dataSource_.Reset(data);
    data->onInitialized.Add(this, [this] { OnPersistentDataInitialized(); });
    data->OnSpeedSliderUpdated.Add(this, [this] { OnSpeedSliderUpdated(); });
    data->OnStabilitySliderUpdated.Add(this, [this] { OnStabilitySliderUpdated(); });
}

void DWalkerMods::OnDisable() {
    if (PersistentData* data = dataSource_.Get()) {
        data->onInitialized.Remove(this);
        data->OnSpeedSliderUpdated.Remove(this);
        data->OnStabilitySliderUpdated.Remove(this);
    }
    dataSource_.Reset();
}

void DWalkerMods::OnFirstFrame() {
    if (!walker_) walker_.Reset(gameObject().GetComponent<DWalker>());
    Setup();
}

void DWalkerMods::OnPhysicsStep() {
    if (!weightConstantForce) return;
    const DWalker* walker = walker_.Get();
    const engine::Rigidbody* body = walker ? walker->MainRigidbody() : nullptr;
    // A held walker (kinematic) keeps the force as set; a free one in the air flies
    // on its own weight.
    const bool flying = body && !body->isKinematic() && !walker->StandsOnSomething();
    weightConstantForce->force = glm::vec3(0.0f, flying ? 0.0f : -weight, 0.0f);
}
void DWalkerMods::OnPersistentDataInitialized() {
    Setup();
}

void DWalkerMods::OnSpeedSliderUpdated() {
    Setup();
}

void DWalkerMods::OnStabilitySliderUpdated() {
    Setup();
}

void DWalkerMods::Setup() {
    GetValuesFromSaveFileAndCalculate();
    SetupJointMotors();
    SetupWeight();
}

void DWalkerMods::GetValuesFromSaveFileAndCalculate() {
    if (!upgradeConfig) return;
    GameManager* gm = GameManager::Instance;
    const PersistentData* data = gm ? gm->PersistentData.Get() : nullptr;
    // Inside the sliders' ranges whatever the record holds: a NaN or a huge bonus would stop
    // the walker for good.
    const float speedSlider =
        data ? SaneSliderValue(data->liveSaveData.speedSliderValue, upgradeConfig->SpeedSliderMax())
             : 0.0f;
    const float stabilitySlider = data ? SaneSliderValue(data->liveSaveData.stabilitySliderValue,
                                                         upgradeConfig->StabilitySliderMax())
                                       : 0.0f;
    // A slider at p percent raises the base value by p percent.
    const float b = static_cast<float>(upgradeConfig->baseSpeed);
    motorTargetVelocity = b + speedSlider * (b / 100.0f);
    const float s = static_cast<float>(upgradeConfig->baseStability);
    weight = s + stabilitySlider * (s / 100.0f);
}

void DWalkerMods::SetupJointMotors() {
    if (!motorJointRight) return;
    _motor = motorJointRight->motor();
    // A faster motor is also a stronger one.
    _motor.targetVelocity = -motorTargetVelocity;
    _motor.force = motorTargetVelocity;
    motorJointRight->SetMotor(_motor);
}

void DWalkerMods::SetupWeight() {
    if (weightConstantForce) weightConstantForce->force = glm::vec3(0.0f, -weight, 0.0f);
}
