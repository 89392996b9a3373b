#include "game/frame/GameManager.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

GameManager* GameManager::Instance = nullptr;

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
}

void GameManager::OnFrame() {
    if (engine::Input::GetKeyDown(engine::Key::P)) engine::RequestDebuggerPause();
}

void GameManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}
