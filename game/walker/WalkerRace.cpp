/*
 * Finds the race and camera rig through the game manager afresh on each call, caching neither.
 */
#include "game/walker/WalkerRace.h"

#include "game/frame/GameManager.h"
#include "game/frame/Refs.h"

WalkerRace* CurrentWalkerRace() {
    GameManager* gm = GameManager::Instance;
    // The dynamic_cast also gives null when the entered object is not a WalkerRace.
    return gm && gm->Refs ? dynamic_cast<WalkerRace*>(gm->Refs->walkerRace.Get()) : nullptr;
}

WalkerCamera* CurrentWalkerCamera() {
    GameManager* gm = GameManager::Instance;
    return gm && gm->Refs ? dynamic_cast<WalkerCamera*>(gm->Refs->walkerCamera.Get()) : nullptr;
}
