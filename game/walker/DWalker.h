#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/time/Routine.h"
#include "game/drawing/ObjectCreatorSettings.h"
#include "game/walker/OperatorType.h"
#include "game/walker/ReadyState.h"

namespace engine {
class GameObject;
class MeshFilter;
class MeshRenderer;
class Rigidbody;
class Transform;
}  // namespace engine
class DWalkerItemLoadout;
class DWalkerMods;
class PersistentData;

// The racing machine: a main body with two leg mounts that a motor turns, and
// on each mount a leg built from a stroke. The turning legs push the body
// along +x; nothing steers it. The player's walker takes its legs from the
// drawing board, a bot's from its operator. The walker also recovers from
// falls, stalls and (for bots) lagging behind.
class DWalker : public engine::Component {
  public:
    OperatorType operatorType = OperatorType::Human;
    ReadyState readyState = ReadyState::NotReady;
    // Led at the last lead check (written by the race controller).
    bool isCurrentWinner = false;
    // Shown over the walker while it leads.
    engine::Ref<engine::GameObject> crown;
    // The main body; its world position is the walker's position.
    engine::Ref<engine::Transform> mainBody;
    engine::Ref<engine::Transform> legMountRight;
    engine::Ref<engine::Transform> legMountLeft;
    // Shown where the walker reappears after a fall.
    engine::Template respawnAppearEffect;
    // Shown under the walker on a hard landing.
    engine::Template shockwave;
    // How this walker's legs are built.
    ObjectCreatorSettings objectCreatorSettings;
    // No code reads it.
    float leftBehindMultiplier = 4.0f;
    // The upward kick that comes with new legs after a stuck flag lifts the walker
    // clear of them (new legs are mounted as drawn and may start in the ground): at
    // most what lifts it the legs' reach plus this many world units. The kick of
    // 100 N*s is a hop for a heavy walker and a launch into the sky for one light
    // enough to walk on any drawn legs.
    float stuckKickClearance = 1.0f;
    // Left-behind checks at which this bot trailed the leader by more than 5.
    std::int32_t badLegPerformCounter = 0;

    // What the walker feels, for whoever follows it (the sound board): a new pair of legs is
    // mounted; a leg of the player's walker begins touching something; the player's walker
    // lands hard.
    engine::Event<> OnLegsMounted;
    engine::Event<> OnLegContact;
    engine::Event<> OnHardLanding;

    // What happened to the walker in this level, for the simulator and tests; no
    // game rule reads these.
    struct Counters {
        int legChanges = 0;  // pairs of legs mounted
        int falls = 0;       // drops below the bottom line (while no recovery was pending)
        int recoveries = 0;  // fall recoveries started (a drop starts several)
        int stuckFlags = 0;  // stuck checks that flagged the walker
    };
    const Counters& counters() const { return counters_; }
    bool isStuck() const { return _isStuck; }
    // The body or a mounted leg touches something solid: the walker stands, walks
    // or pushes against the course rather than flying.
    bool StandsOnSomething() const;

    engine::Rigidbody* MainRigidbody() const { return _mainRigidbody.Get(); }
    ::DWalkerMods* DWalkerMods() const;

    // Replaces both legs with two new ones built from the stroke (at least two
    // world points). The first pair mounted before the race reports the walker
    // ready; a pair given while the walker is flagged stuck comes with a kick up.
    void RequestParts(const std::vector<glm::vec3>& _worldSpacePositions);
    // Lets the mounts turn (countdown "1").
    void StartEngine();
    // Lets the walker drop and walk (race start), and starts its stuck check.
    void Release();
    // A leg of the player's walker began touching something.
    void LegContact();
    // Throws the bots back and up (a hard landing of the player's walker): every bot
    // body gains 75 / kKnockBackBodyMass m/s back along the course and as much up.
    void MakeEnemiesJump();
    static constexpr float kKnockBackBodyMass = 25.0f;
    // Dresses the main body in the equipped body skin.
    void ApplyBodySkin();
    // Starts a fall recovery: the walker vanishes and reappears behind the point
    // where it fell. Only during the race.
    void RespawnDisappear();

    void OnCreate() override;
    void OnEnable() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDisable() override;

  private:
    friend struct WalkerBuilder;
    friend struct DWalkerTestAccess;

    void InitaliazeMachine();
    void Mount(engine::GameObject* _right, engine::GameObject* _left);
    void ApplyLegSkin();
    engine::Routine StuckDetection();
    // How far the legs built from these stroke points reach from their pivot, in world units.
    float LegReach(const std::vector<glm::vec3>& points) const;
    engine::Routine RespawnReappear(glm::vec3 _pos);
    void AmILeftBehind();
    void OnPersistentDataInitialized();
    // The five bodies / renderers in the orders the recovery uses.
    void ForEachBody(bool kinematic);
    void SetRenderersEnabled(bool enabled);

    engine::Ref<engine::Rigidbody> _mainRigidbody;
    engine::Ref<engine::MeshRenderer> MainBodyMesh;
    engine::Ref<engine::MeshFilter> MainBodyMeshFilter;
    engine::Ref<engine::Rigidbody> LegMountRightRigidbody;
    engine::Ref<engine::MeshRenderer> LegMountRightMesh;
    engine::Ref<engine::Rigidbody> LegMountLeftRigidbody;
    engine::Ref<engine::MeshRenderer> LegMountLeftMesh;
    engine::Ref<DWalkerItemLoadout> itemLoadout;
    engine::Ref<::DWalkerMods> dWalkerMods;

    engine::Ref<engine::GameObject> _currentLegRight;
    engine::Ref<engine::Rigidbody> _currentLegRightRigidbody;
    engine::Ref<engine::MeshRenderer> _currentLegRightMesh;
    engine::Ref<engine::GameObject> _currentLegLeft;
    engine::Ref<engine::Rigidbody> _currentLegLeftRigidbody;
    engine::Ref<engine::MeshRenderer> _currentLegLeftMesh;
    bool _areLegsMounted = false;
    glm::vec3 _respawnRequestedAt{0.0f};
    float _lastLegContact = 0.0f;
    glm::vec3 _lastLegContactPosition{0.0f};
    glm::vec3 _previousStuckCheckPos{0.0f};
    bool _isStuck = false;
    Counters counters_;
    int pendingRecoveries_ = 0;
    // The data object whose onInitialized this walker listens to.
    engine::Ref<PersistentData> initializedSource_;
};
