/*
 * Builds, mounts and replaces a walker's legs, reacts to their contacts and brings the walker back
 * from falls and stalls. Every new pair goes through RequestParts, which drops the old legs, has
 * two built from one stroke and passes them to Mount. The stuck routine only raises a flag, and
 * the next RequestParts spends it on an upward kick. OnFrame polls for falls and for lagging bots;
 * a fall freezes and hides all parts until a routine has moved them back. StartEngine frees the
 * mounts and Release frees the body, so the legs can turn while the body is still held.
 */
#include "game/walker/DWalker.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Haptics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"
#include "game/data/BodySkin.h"
#include "game/data/LegSkin.h"
#include "game/data/PersistentData.h"
#include "game/drawing/ObjectCreator.h"
#include "game/frame/GameManager.h"
#include "game/walker/CosmeticLibrary.h"
#include "game/walker/DWalkerItemLoadout.h"
#include "game/walker/DWalkerMods.h"
#include "game/walker/LegContact.h"
#include "game/walker/LegLibrary.h"
#include "game/walker/TouchCounter.h"
#include "game/walker/WalkerRace.h"

namespace {

PersistentData* Data() {
    GameManager* gm = GameManager::Instance;
    return gm ? gm->PersistentData.Get() : nullptr;
}

// A missing transform yields zero, which the stuck check also reads as "no position yet".
glm::vec3 PositionOf(const engine::Ref<engine::Transform>& t) {
    return t ? t->position() : glm::vec3(0.0f);
}

}  // namespace

::DWalkerMods* DWalker::DWalkerMods() const {
    // Within the class the method's name hides the type of the same name, hence the leading :: on
    // the return type.
    return dWalkerMods.Get();
}

// Looks the components up once. A missing transform or component leaves its reference empty, so
// later users test before use.
void DWalker::OnCreate() {
    if (mainBody) {
        engine::GameObject& body = mainBody->gameObject();
        _mainRigidbody.Reset(body.GetComponent<engine::Rigidbody>());
        MainBodyMesh.Reset(body.GetComponent<engine::MeshRenderer>());
        MainBodyMeshFilter.Reset(body.GetComponent<engine::MeshFilter>());
    }
    if (legMountRight) {
        engine::GameObject& mount = legMountRight->gameObject();
        LegMountRightRigidbody.Reset(mount.GetComponent<engine::Rigidbody>());
        LegMountRightMesh.Reset(mount.GetComponent<engine::MeshRenderer>());
    }
    if (legMountLeft) {
        engine::GameObject& mount = legMountLeft->gameObject();
        LegMountLeftRigidbody.Reset(mount.GetComponent<engine::Rigidbody>());
        LegMountLeftMesh.Reset(mount.GetComponent<engine::MeshRenderer>());
    }
}

void DWalker::OnEnable() {
    if (PersistentData* data = Data()) {
        // The source is remembered so that OnDisable unsubscribes from this very object, even if
        // the game manager holds another by then.
        initializedSource_.Reset(data);
        data->onInitialized.Add(this, [this] { OnPersistentDataInitialized(); });
    }
}

void DWalker::OnDisable() {
    if (PersistentData* data = initializedSource_.Get()) data->onInitialized.Remove(this);
    initializedSource_.Reset();
}

void DWalker::OnPersistentDataInitialized() {
    ApplyBodySkin();
}

void DWalker::OnFirstFrame() {
    InitaliazeMachine();
    // A bot has its slot claimed by its operator; only the player's walker takes slot 1, the
    // camera and the equipped skin here.
    if (operatorType == OperatorType::Bot) return;
    if (WalkerRace* race = CurrentWalkerRace()) race->SetWalkerInSlot(1, this);
    if (WalkerCamera* camera = CurrentWalkerCamera()) camera->LockOntoTarget(mainBody.Get());
    ApplyBodySkin();
}

void DWalker::InitaliazeMachine() {
    if (operatorType != OperatorType::Bot) return;
    WalkerRace* race = CurrentWalkerRace();
    GameManager* gm = GameManager::Instance;
    CosmeticLibrary* cosmetics = gm ? gm->CosmeticLibrary.Get() : nullptr;
    if (!race || !cosmetics) return;

    // Each draw is stored before the loop tests again, so the loop only stops on
    // the draw limit; a later bot finds the stored index set and keeps colour 0.
    const int materialCount = static_cast<int>(cosmetics->bodyMaterials.size());
    int c = 0;
    int k = 0;
    // A reference into the race controller, so the stored index outlives this call and the next
    // bot sees it.
    int& shared = race->FirstBotColour();
    while (k <= 99 && c == shared) {
        c = engine::Random::Range(0, materialCount - 1);
        ++k;
        shared = c;
    }
    if (MainBodyMesh && c < materialCount) MainBodyMesh->material = cosmetics->bodyMaterials[c];

    // Draws 0 to 5 pass, so about 6 bots in 100 get the first alternative shape and the others
    // keep the mesh they have.
    if (engine::Random::Range(0, 100) <= 5 && MainBodyMeshFilter && !cosmetics->bodyShapes.empty())
        MainBodyMeshFilter->mesh = cosmetics->bodyShapes[0];
}

void DWalker::RequestParts(const std::vector<glm::vec3>& _worldSpacePositions) {
    GameManager* gm = GameManager::Instance;
    ObjectCreator* creator = (gm && gm->Refs) ? gm->Refs->ObjectCreator.Get() : nullptr;
    if (!creator) {
        engine::Log::Error("DWalker: the level has no leg builder");
        return;
    }
    // Tested before the old legs are destroyed, so a stroke that is too short leaves the walker
    // with its current pair. LegReach also relies on the list not being empty.
    if (_worldSpacePositions.size() < 2) {
        engine::Log::Warning("DWalker: a stroke needs at least two points to make legs");
        return;
    }

    if (_areLegsMounted) {
        engine::Destroy(_currentLegRight.Get());
        engine::Destroy(_currentLegLeft.Get());
        _areLegsMounted = false;
    }

    engine::GameObject* right = creator->Build(_worldSpacePositions, objectCreatorSettings);
    engine::GameObject* left = creator->Build(_worldSpacePositions, objectCreatorSettings);
    if (!right || !left) return;
    // Comes before the kick, because the mass sum below needs the rigid bodies of the new legs.
    Mount(right, left);

    if (_isStuck) {
        if (engine::Rigidbody* body = MainRigidbody()) {
            // At most what lifts the whole walker (at 9.81 m/s/s) clear of its new legs.
            float mass = body->mass();
            // The impulse acts on the main body alone, but that body has to pull the mounts and
            // legs up with it, so their masses count too.
            for (engine::Rigidbody* part :
                 {LegMountRightRigidbody.Get(), LegMountLeftRigidbody.Get(),
                  _currentLegRightRigidbody.Get(), _currentLegLeftRigidbody.Get()})
                if (part) mass += part->mass();
            const float height = LegReach(_worldSpacePositions) + stuckKickClearance;
            // Impulse is mass times the take-off speed sqrt(2gh). With a reach of 2 and a
            // clearance of 1, h is 3 and the speed about 7.7 m/s: a 10 kg walker gets about 77
            // N*s, while a 20 kg one would need 153 and is held to 100.
            const float hop = mass * std::sqrt(2.0f * 9.81f * height);
            body->AddForce(glm::vec3(0.0f, std::min(100.0f, hop), 0.0f),
                           engine::ForceMode::Impulse);
        }
        // One stuck flag pays for one kick; further legs come without it until the check raises
        // the flag again.
        _isStuck = false;
    }
}

// For the points (0, 0) and (3, 4) with the first as pivot and a lenghtFactor of 1, the longest
// distance is 5 and the reach 5 * 1 * 2 = 10. Depth (z) is ignored.
float DWalker::LegReach(const std::vector<glm::vec3>& points) const {
    // The legs are the stroke scaled by lenghtFactor, then by 2 on the mounts, about the pivot.
    const std::size_t n = points.size();
    // Center takes the middle point of the list, not the middle of its extent: index 2 for both 4
    // and 5 points. A value other than Center and End means the first point.
    const glm::vec3 pivot = objectCreatorSettings.meshPivot == MeshPivotPoint::Center
                                ? points[n / 2]
                            : objectCreatorSettings.meshPivot == MeshPivotPoint::End ? points[n - 1]
                                                                                     : points[0];
    float reach = 0.0f;
    for (const glm::vec3& p : points)
        reach = std::max(reach, glm::length(glm::vec2(p - pivot)));
    return reach * objectCreatorSettings.lenghtFactor * 2.0f;
}

void DWalker::Mount(engine::GameObject* _right, engine::GameObject* _left) {
    // The legs keep the orientation they were built in (unrotated in the world)
    // whatever angle the mounts have turned to, and turn with them from now on.
    _right->transform().SetParent(legMountRight.Get(), true);
    // Position and scale are overwritten here, so the orientation is all that remains of the kept
    // world pose. The two legs sit 0.2 to opposite sides of their mounts.
    _right->transform().SetLocalPosition({0.0f, 0.0f, -0.2f});
    // LegReach repeats this factor of 2; change both together or the stuck kick is computed for
    // the wrong leg size.
    _right->transform().SetLocalScale({2.0f, 2.0f, 1.0f});

    _left->transform().SetParent(legMountLeft.Get(), true);
    _left->transform().SetLocalPosition({0.0f, 0.0f, 0.2f});
    _left->transform().SetLocalScale({2.0f, 2.0f, 1.0f});
    // Half a turn sets the left leg opposite the right one, although both are built from the same
    // stroke.
    _left->transform().Rotate(glm::vec3(0.0f, 0.0f, 180.0f), engine::Space::Self);

    // A leg has a physics body of its own, so besides being parented it is joined to the body of
    // its mount.
    if (auto* joint = _right->GetComponent<engine::FixedJoint>())
        joint->SetConnectedBody(LegMountRightRigidbody);
    if (auto* joint = _left->GetComponent<engine::FixedJoint>())
        joint->SetConnectedBody(LegMountLeftRigidbody);

    // These references must point at the new pair before ApplyLegSkin runs; the recovery and the
    // next RequestParts read them as well.
    _currentLegRight.Reset(_right);
    _currentLegRightRigidbody.Reset(_right->GetComponent<engine::Rigidbody>());
    _currentLegRightMesh.Reset(_right->GetComponent<engine::MeshRenderer>());
    _currentLegLeft.Reset(_left);
    _currentLegLeftRigidbody.Reset(_left->GetComponent<engine::Rigidbody>());
    _currentLegLeftMesh.Reset(_left->GetComponent<engine::MeshRenderer>());

    // A bot's legs keep the material they were built with.
    if (operatorType == OperatorType::Human) ApplyLegSkin();

    if (auto* contact = _right->GetComponent<::LegContact>()) contact->dwalker.Reset(this);
    if (auto* contact = _left->GetComponent<::LegContact>()) contact->dwalker.Reset(this);

    _areLegsMounted = true;
    ++counters_.legChanges;
    OnLegsMounted.Invoke();

    WalkerRace* race = CurrentWalkerRace();
    // The ready state makes this report happen once, so redrawing legs while the race still waits
    // does not report the walker again.
    if (race && race->WaitingForWalkers() && readyState != ReadyState::Ready) {
        race->WalkerReady(this);
        readyState = ReadyState::Ready;
    }
}

void DWalker::StartEngine() {
    if (LegMountRightRigidbody) LegMountRightRigidbody->SetKinematic(false);
    if (LegMountLeftRigidbody) LegMountLeftRigidbody->SetKinematic(false);
}

// Each call starts another endless stuck check, so call it once per race.
void DWalker::Release() {
    if (engine::Rigidbody* body = MainRigidbody()) body->SetKinematic(false);
    StartRoutine(StuckDetection());
}

// Absent parts and parts without a TouchCounter count as not touching, so a walker without legs is
// judged by its body alone.
bool DWalker::StandsOnSomething() const {
    const engine::Transform* body = mainBody.Get();
    for (const engine::GameObject* part :
         {body ? &body->gameObject() : nullptr, _currentLegRight.Get(), _currentLegLeft.Get()})
        if (part)
            if (const auto* touch = part->GetComponent<TouchCounter>();
                touch && touch->isTouching())
                return true;
    return false;
}

void DWalker::LegContact() {
    PersistentData* data = Data();
    if (data && data->vibration == 1) engine::Haptics::Vibrate(20);

    // If the last contact was at 10.0 s and height 8, a contact at 11.0 s and height 4.5 is hard:
    // 1 s apart and 3.5 lower. A stored time of 0 means no contact yet, so the first one is never
    // hard.
    const float now = static_cast<float>(engine::Time::time());
    const glm::vec3 body = PositionOf(mainBody);
    // A hard landing: more than 3 units lower than at the previous contact, after
    // more than 0.75 s without any.
    if (_lastLegContact != 0.0f && now - _lastLegContact > 0.75f &&
        _lastLegContactPosition.y - body.y > 3.0f) {
        if (shockwave) {
            engine::GameObject* wave =
                engine::Instantiate(shockwave, glm::vec3(body.x, body.y - 1.5f, body.z));
            engine::Destroy(wave, 3.0f);
        }
        if (WalkerCamera* camera = CurrentWalkerCamera()) camera->RequestShake(0.2f, 0.5f);
        MakeEnemiesJump();
        OnHardLanding.Invoke();
    }
    OnLegContact.Invoke();
    // Updated last, as the test above needs the previous contact. Soft contacts count too, so
    // walking down a stair in small steps does not add up to a hard landing.
    _lastLegContact = now;
    _lastLegContactPosition = body;
}

void DWalker::MakeEnemiesJump() {
    WalkerRace* race = CurrentWalkerRace();
    if (!race) return;
    const auto knock = [](DWalker* bot) {
        engine::Rigidbody* body = bot ? bot->MainRigidbody() : nullptr;
        if (!body) return;
        // The knock-back (-75, 75) N*s was made for a body of kKnockBackBodyMass; on ours
        // it would throw a bot 100 units back and off the course. Scaled to the body's
        // mass it gives every body the same 3 m/s back and up: a hop that lands in its lane.
        const glm::vec3 push = glm::vec3(-75.0f, 75.0f, 0.0f) * (body->mass() / kKnockBackBodyMass);
        body->AddForce(push, engine::ForceMode::Impulse);
    };
    // Slot 3 is looked at only in a race of three; an empty slot or a bot without a body is passed
    // over.
    if (race->WalkerCount() >= 2) knock(race->WalkerInSlot(2));
    if (race->WalkerCount() == 3) knock(race->WalkerInSlot(3));
}

// Without a loadout or a skin the legs keep their present material.
void DWalker::ApplyLegSkin() {
    if (!itemLoadout) return;
    std::shared_ptr<LegSkin> skin = itemLoadout->GetLegSkin();
    if (!skin) return;
    if (_currentLegLeftMesh) _currentLegLeftMesh->material = skin->material;
    if (_currentLegRightMesh) _currentLegRightMesh->material = skin->material;
}

void DWalker::ApplyBodySkin() {
    if (!itemLoadout || !MainBodyMesh) return;
    if (std::shared_ptr<BodySkin> skin = itemLoadout->GetBodySkin())
        MainBodyMesh->material = skin->material;
}

// --- recovery ---

void DWalker::OnFrame() {
    WalkerRace* race = CurrentWalkerRace();
    if (!race) return;
    const long long frame = engine::Time::frameCount();
    // Polled every 10 frames. The body stays below the line until it is moved back about half a
    // second later, so one drop passes this test several times.
    if (frame % 10 == 0 && mainBody && mainBody->position().y < race->BottomLine())
        RespawnDisappear();
    // Each of these checks can add one to the lag counter, so its limit is reached in steps of 30
    // frames.
    if (frame % 30 == 0) AmILeftBehind();
}

void DWalker::ForEachBody(bool kinematic) {
    // Main body, left mount, right mount, right leg, left leg.
    for (engine::Rigidbody* body :
         {MainRigidbody(), LegMountLeftRigidbody.Get(), LegMountRightRigidbody.Get(),
          _currentLegRightRigidbody.Get(), _currentLegLeftRigidbody.Get()})
        if (body) body->SetKinematic(kinematic);
}

void DWalker::SetRenderersEnabled(bool enabled) {
    // Main body, right mount, left mount, right leg, left leg.
    for (engine::MeshRenderer* renderer :
         {MainBodyMesh.Get(), LegMountRightMesh.Get(), LegMountLeftMesh.Get(),
          _currentLegRightMesh.Get(), _currentLegLeftMesh.Get()})
        if (renderer) renderer->SetEnabled(enabled);
}

void DWalker::RespawnDisappear() {
    WalkerRace* race = CurrentWalkerRace();
    if (!race || !race->Racing()) return;
    _respawnRequestedAt = PositionOf(mainBody);
    // The first recovery of a drop finds no other pending and counts the fall. A drop that starts
    // three recoveries adds 1 to falls and 3 to recoveries.
    if (pendingRecoveries_++ == 0) ++counters_.falls;
    ++counters_.recoveries;
    ForEachBody(true);
    // Clears the speed of the fall, so that the parts do not carry it on when they are released.
    for (engine::Rigidbody* body :
         {MainRigidbody(), LegMountLeftRigidbody.Get(), LegMountRightRigidbody.Get(),
          _currentLegRightRigidbody.Get(), _currentLegLeftRigidbody.Get()})
        if (body) body->SetVelocity(glm::vec3(0.0f));
    SetRenderersEnabled(false);
    // Seven units back along the course, at a fixed height of 10 and in the same lane: a fall at x
    // 50 reappears at x 43.
    StartRoutine(
        RespawnReappear(glm::vec3(_respawnRequestedAt.x - 7.0f, 10.0f, _respawnRequestedAt.z)));
}

// The position is taken by value because the caller's temporary is gone once the routine waits.
engine::Routine DWalker::RespawnReappear(glm::vec3 _pos) {
    co_await engine::WaitForSeconds{0.5f};
    if (respawnAppearEffect) {
        engine::GameObject* effect = engine::Instantiate(respawnAppearEffect, _pos);
        engine::Destroy(effect, 1.0f);
    }
    const glm::vec3 right(_pos.x, _pos.y, _pos.z - 0.6f);
    const glm::vec3 left(_pos.x, _pos.y, _pos.z + 0.6f);
    // Every part is a separate body and has to be moved on its own. The leg references are read
    // after the wait, so a pair mounted in the meantime is the one that moves.
    if (mainBody) mainBody->SetPosition(_pos);
    if (legMountRight) legMountRight->SetPosition(right);
    if (legMountLeft) legMountLeft->SetPosition(left);
    if (_currentLegRight) _currentLegRight->transform().SetPosition(right);
    if (_currentLegLeft) _currentLegLeft->transform().SetPosition(left);
    // Physics takes over only once all parts are in place, and runs for 0.1 s before the walker
    // becomes visible.
    ForEachBody(false);
    co_await engine::WaitForSeconds{0.1f};
    SetRenderersEnabled(true);
    // Back at zero, the next drop counts as a new fall.
    --pendingRecoveries_;
}

engine::Routine DWalker::StuckDetection() {
    for (;;) {
        GameManager* gm = GameManager::Instance;
        const engine::WaitForSeconds wait =
            (gm && gm->YieldPool) ? gm->YieldPool->yielder_five : engine::WaitForSeconds{5.0f};
        co_await wait;
        WalkerRace* race = CurrentWalkerRace();
        const glm::vec3 now = PositionOf(mainBody);
        if (race && race->Racing() && _previousStuckCheckPos != glm::vec3(0.0f)) {
            // Less than 10 units forward since the last check, or backwards.
            if (_previousStuckCheckPos.x - now.x > -10.0f) {
                // A move from x 120 to 126 gives -6 and is flagged; 120 to 131 gives -11 and is
                // not. Later good progress does not clear the flag, only new legs do.
                _isStuck = true;
                ++counters_.stuckFlags;
            }
        }
        // Stored outside the race too, so the first check after the start has a position to
        // compare with.
        _previousStuckCheckPos = now;
    }
}

void DWalker::AmILeftBehind() {
    WalkerRace* race = CurrentWalkerRace();
    if (!race || !race->Racing()) return;
    DWalker* leader = race->Leader();
    if (!leader) return;
    if (PositionOf(leader->mainBody).x - PositionOf(mainBody).x > 5.0f &&
        operatorType == OperatorType::Bot) {
        // The counter is not cleared when the bot catches up, so the checks need not follow one
        // another. 31 of them in a row take 930 frames, about 15 s at 60 frames per second.
        ++badLegPerformCounter;
        if (badLegPerformCounter >= 31) {
            GameManager* gm = GameManager::Instance;
            LegLibrary* library = gm ? gm->LegLibrary.Get() : nullptr;
            // This draw is independent of the index shared through the race controller, so a
            // lagging bot can get a recording other than 0.
            const int r = engine::Random::Range(0, 49);
            if (library && r < static_cast<int>(library->records.size())) {
                RequestParts(library->records[r].worldPositions);
            } else {
                engine::Log::ErrorF("DWalker: the leg library has no recording {}", r);
            }
            // Cleared even when no recording was found, so the next attempt waits for another 31
            // checks.
            badLegPerformCounter = 0;
        }
    }
}
