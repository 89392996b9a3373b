#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class ParticleSystem;
struct ParticleBurst;
}  // namespace engine
class DWalker;
class LevelManager;
struct RaceEffectPresets;

// What the race looks like when things happen: dust where legs strike the ground (a cloud of it on
// a hard landing), a puff when a walker swaps its legs, a sparkle when the player picks up a coin
// and confetti over the photo when the player wins, each as its preset says.
class RaceEffects : public engine::Component {
  public:
    engine::Ref<LevelManager> level;
    engine::Ref<engine::ParticleSystem> particles;
    std::shared_ptr<const RaceEffectPresets> presets;

    void OnFrame() override;
    void OnDestroy() override;

  private:
    static glm::vec3 Feet(const DWalker& w);
    void Watch(DWalker& w);
    void Dust(const glm::vec3& at, int count, float strength);
    void Emit(const glm::vec3& at, const engine::ParticleBurst& burst);
    void Sparkle(const DWalker& w);
    void Confetti();

    std::vector<engine::Ref<DWalker>> watched_;
    int coins_ = 0;
    float lastDust_ = -1.0f;
    bool cheered_ = false;
};
