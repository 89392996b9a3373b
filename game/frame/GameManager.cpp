#include "game/frame/GameManager.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/data/GoogleSavedGames.h"
#include "game/data/PersistentData.h"

GameManager* GameManager::Instance = nullptr;

PersistentData* GameManager::CurrentData() {
    return Instance ? Instance->PersistentData.Get() : nullptr;
}

void GameManager::OnCreate() {
    world().targetFrameRate = 60;
    world().screenNeverSleeps = true;
    if (Instance == nullptr) {
        Instance = this;
    } else if (Instance != this) {
        // The first scene was loaded again: the first manager stays, this one
        // and everything on its object go.
        engine::Destroy(&gameObject());
        return;
    }
    engine::DontDestroyOnLoad(&gameObject());

    // Every sign-in result, at start or from the settings screen, loads the player's data.
    if (PersistentData && PersistentData->googleSavedGames) {
        signInSource_ = PersistentData->googleSavedGames;
        signInSource_->OnSignInStatusChanged.Add(this, [this] { OnGoogleSignInStatusChanged(); });
    }
}

void GameManager::OnGoogleSignInStatusChanged() {
    if (!PersistentData) return;
    PersistentData->LoadPrefs();
    PersistentData->LoadFile();
}

void GameManager::OnFrame() {
    if (engine::Input::GetKeyDown(engine::Key::P)) engine::RequestDebuggerPause();
}

void GameManager::OnDestroy() {
    if (signInSource_) signInSource_->OnSignInStatusChanged.Remove(this);
    if (Instance == this) Instance = nullptr;
}
