// A level for walker and race-controller tests: the game frame with a fresh save
// record in a data folder of its own, the shipped content's walker and bot
// templates, a race controller, a leg builder and a camera rig. There is no
// physics: bodies stay where a test puts them, so positions are the test's to set.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/geometry/Mesh.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"
#include "game/content/ContentLoader.h"
#include "game/data/PersistentData.h"
#include "game/drawing/Creation.h"
#include "game/drawing/ObjectCreator.h"
#include "game/frame/GameManager.h"
#include "game/level/LegTemplate.h"
#include "game/level/LevelScene.h"
#include "game/level/LoadingScene.h"
#include "game/level/WalkerTemplate.h"
#include "game/race/FollowCam.h"
#include "game/race/LevelManager.h"
#include "game/walker/DWalker.h"
#include "game/walker/LegLibrary.h"
#include "tests/platform/TempFolder.h"

// Reads the walker's private state.
struct DWalkerTestAccess {
    static engine::GameObject* LegRight(DWalker& w) { return w._currentLegRight.Get(); }
    static engine::GameObject* LegLeft(DWalker& w) { return w._currentLegLeft.Get(); }
    static bool Mounted(const DWalker& w) { return w._areLegsMounted; }
    static bool& Stuck(DWalker& w) { return w._isStuck; }
    static glm::vec3 RespawnRequestedAt(const DWalker& w) { return w._respawnRequestedAt; }
    static engine::Rigidbody* MountRight(DWalker& w) { return w.LegMountRightRigidbody.Get(); }
    static engine::Rigidbody* MountLeft(DWalker& w) { return w.LegMountLeftRigidbody.Get(); }
    static glm::vec3 PreviousStuckCheck(const DWalker& w) { return w._previousStuckCheckPos; }
    static engine::MeshRenderer* Body(DWalker& w) { return w.MainBodyMesh.Get(); }
};

// Which recording of the fixture's leg library a leg was built from: recording i is a straight
// stroke of length i + 1, so a leg tells which recording it came from.
inline int RecordingOf(engine::GameObject* leg) {
    if (!leg) return -1;
    const auto& mesh = leg->GetComponent<Creation>()->legMesh();
    // The far end of the stroke, scaled by the leg builder's length factor 0.5.
    return static_cast<int>(std::lround(mesh->boundsMax().x / 0.5f)) - 1;
}

class WalkerFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        content = std::make_shared<GameContent>(LoadGameContent(ContentFolder()));
        engine::SetDataFolder(tmp.path());
        engine::Haptics::SetVibrator([this](int ms) { pulses.push_back(ms); });
        engine::Random::Seed(12345);
    }
    void TearDown() override {
        engine::Haptics::SetVibrator({});
        engine::SetDataFolder({});
    }

    // Loads scene 1 with the fixture's level (and `extra` on top of it), with the
    // player's record saying scene 1, so the controller stays, and runs the frames
    // in which the record is loaded.
    void LoadLevel(int players, std::function<void(engine::World&)> extra = nullptr) {
        mapSettings.mapPlayerCount = players;
        world.SetScenes(
            {{"Loading", [](engine::World&) {}}, {"Level", [this, extra](engine::World& w) {
                                                      BuildBareLevel(w);
                                                      if (extra) extra(w);
                                                  }}});
        BuildGameManagerObject(world);
        gm = GameManager::Instance;
        ASSERT_NE(gm, nullptr);
        FillGameLibraries(*gm, *content);
        data = gm->PersistentData.Get();
        data->liveSaveData.levelLeftOffIndex = 1;
        data->SaveFile();
        world.LoadSceneNow(1);
        level = gm->Refs->LevelManager.Get();
        ASSERT_NE(level, nullptr);
        // The sign-in answers within a few frames and loads the record back (once a
        // run); let it settle so that what a test writes into the record stays.
        if (recordLoaded) return;
        recordLoaded = true;
        bool loaded = false;
        data->onInitialized.Add(&loaded, [&loaded] { loaded = true; });
        const bool settled = runner.RunUntil([&] { return loaded; }, 30);
        data->onInitialized.Remove(&loaded);
        ASSERT_TRUE(settled);
    }

    void BuildBareLevel(engine::World& w) {
        engine::GameObject* rig = w.CreateObject("CameraRig");
        rig->transform().SetPosition({0, 4, -14});
        engine::GameObject* cam = w.CreateObject("Main Camera", &rig->transform());
        auto* follow = rig->AddComponent<FollowCam>();
        follow->mainCamera = cam->AddComponent<engine::Camera>();

        LegTemplateSettings legs;
        legs.material = content->walker.legs.material;
        legs.mass = content->walker.legs.mass;
        w.CreateObject("ObjectCreator")->AddComponent<ObjectCreator>()->creationTemplate =
            MakeLegTemplate(legs);

        auto* lm = w.CreateObject("LevelManager")->AddComponent<LevelManager>();
        lm->mapSettings = mapSettings;
        lm->BotTemplate =
            MakeBotTemplate(content->walker, content->bot, content->items, content->upgrade);
        lm->player2SpawnPos = {0, 3, 4};
        lm->player3SpawnPos = {0, 3, 8};
    }

    // The fixture's leg library: recording i is the stroke (0, 0) to (i + 1, 0).
    void UseNumberedLibrary() {
        gm->LegLibrary->records.clear();
        for (int i = 0; i < 49; ++i)
            gm->LegLibrary->records.push_back({{{0, 0, 0}, {static_cast<float>(i + 1), 0, 0}}});
    }

    DWalker* Player(glm::vec3 at = {0, 3, 0}) {
        engine::GameObject* o = world.Instantiate(
            MakeWalkerTemplate(content->walker, content->items, content->upgrade), at);
        return o->GetComponent<DWalker>();
    }
    DWalker* Bot(glm::vec3 at = {0, 3, 4}) {
        engine::GameObject* o = world.Instantiate(level->BotTemplate, at);
        return o->GetComponent<DWalker>();
    }

    static void PlaceAt(DWalker* w, float x, float y = 3.0f) {
        const glm::vec3 p = w->mainBody->position();
        w->mainBody->SetPosition({x, y, p.z});
    }

    void Frames(int n) { runner.Advance(n, 1.0 / 60.0); }
    void Seconds(double s) { runner.AdvanceSeconds(s, 1.0 / 60.0); }
    // Frames until the next frame whose number is a multiple of `every` has run.
    void ToFrameMultipleOf(int every) {
        do {
            Frames(1);
        } while (engine::Time::frameCount() % every != 0);
    }

    const std::vector<glm::vec3> stroke{{0, 0, 0}, {1, 0.5f, 0}, {1.5f, 1.5f, 0}};

    TempFolder tmp;
    std::shared_ptr<GameContent> content;
    engine::World world;
    engine::FrameRunner runner{world};
    MapSettings mapSettings{1, 0.0f, 50.0f, -10.0f};
    GameManager* gm = nullptr;
    PersistentData* data = nullptr;
    LevelManager* level = nullptr;
    std::vector<int> pulses;
    bool recordLoaded = false;
};
