#include "game/race/Tristana.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/frame/GameManager.h"
#include "game/race/LevelManager.h"
#include "game/walker/DWalker.h"

// Uses the tag of the object that entered to pick one of the level's three walkers, then pushes
// that walker's main body.
void Tristana::OnTriggerEnter(engine::Collider& other) {
    LevelManager* level = GameManager::Instance->Refs->LevelManager.Get();
    if (!level) return;
    engine::GameObject& obj = other.gameObject();
    DWalker* walker = nullptr;
    if (obj.CompareTag("D-Walker")) {
        walker = level->player1.Get();
    } else if (obj.CompareTag("player2")) {
        walker = level->player2.Get();
    } else if (obj.CompareTag("player3")) {
        walker = level->player3.Get();
    }
    // Any other tag, or a slot with no walker yet, ends here without a throw.
    if (!walker || !walker->MainRigidbody()) return;
    // The impulse adds to the velocity the body already has.
    walker->MainRigidbody()->AddForce(impulse, engine::ForceMode::Impulse);
}
