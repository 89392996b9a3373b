#include "game/race/LoadingScreen.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"

void LoadingScreen::OnFirstFrame() {
    StartRoutine(CO_Loading());
}

engine::Routine LoadingScreen::CO_Loading() {
    co_await _waitDelay;
    GameData& data = GameManager::Instance->PersistentData->liveSaveData;
    if (data.levelLeftOffIndex == 0) data.levelLeftOffIndex = 1;
    int index = data.levelLeftOffIndex;
    if (index < 1 || index >= engine::SceneManager::sceneCountInBuildSettings()) {
        // A record from a build with more levels (or a damaged one) must not
        // leave the player on the loading screen; the record keeps its value.
        engine::Log::WarningF("saved level {} is not in this build; opening level 1", index);
        index = 1;
    }
    engine::SceneManager::LoadScene(index);
}
