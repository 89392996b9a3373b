#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/frame/Refs.h"
#include "game/frame/YieldPool.h"

class PersistentData;
class Pooler;
class LegLibrary;
class CosmeticLibrary;
class GoogleSavedGames;

// The one component that lives for the whole run. It sits in the first scene,
// survives every load, and every other component reaches the game's services
// through GameManager::Instance. The six references are set by the scene that
// holds the manager; the manager never replaces or clears them.
class GameManager : public engine::Component {
  public:
    // The live manager; empty until the first one is created.
    static GameManager* Instance;

    // The live manager's save record; null when there is no manager or it holds none.
    static ::PersistentData* CurrentData();

    engine::Ref<::Refs> Refs;
    engine::Ref<::YieldPool> YieldPool;
    engine::Ref<::PersistentData> PersistentData;
    engine::Ref<::Pooler> Pooler;
    engine::Ref<::LegLibrary> LegLibrary;
    engine::Ref<::CosmeticLibrary> CosmeticLibrary;

    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

    // Heard after every sign-in result: loads the vibration preference, then the save record.
    void OnGoogleSignInStatusChanged();

  private:
    // The cloud part this manager listens to, so the listener goes when the manager does.
    engine::Ref<GoogleSavedGames> signInSource_;
};
