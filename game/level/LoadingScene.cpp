#include "game/level/LoadingScene.h"

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsContent.h"
#include "game/data/GoogleSavedGames.h"
#include "game/data/PersistentData.h"
#include "game/uikit/SaveFailedNotice.h"
#include "game/frame/GameManager.h"
#include "game/frame/Pooler.h"
#include "game/sound/SoundBoard.h"
#include "game/menus/ReviewBeggar.h"
#include "game/race/LoadingScreen.h"
#include "game/level/CourseBuilder.h"
#include "game/uikit/UiKit.h"
#include "game/walker/CosmeticLibrary.h"
#include "game/walker/LegLibrary.h"

namespace {
const glm::vec4 kBackdrop{0.98f, 0.96f, 0.90f, 1.0f};
const glm::vec4 kTitle{0.13f, 0.15f, 0.22f, 1.0f};
const glm::vec4 kSubtitle{0.40f, 0.42f, 0.48f, 1.0f};
const glm::vec4 kNoticeBack{0.13f, 0.15f, 0.22f, 0.92f};
const glm::vec4 kNoticeText{1.0f, 0.86f, 0.45f, 1.0f};

// The failed-save notice: a band just above the drawing board, clear of the menu bar and the
// status line, over every screen of the game, on the manager's own object so it lives as long
// as the save owner. It takes no presses.
void BuildSaveFailedNotice(engine::World& world, engine::GameObject* root, PersistentData* data) {
    engine::GameObject* canvasObject = world.CreateObject("SaveNoticeCanvas", &root->transform());
    canvasObject->AddComponent<engine::RectTransform>();
    canvasObject->AddComponent<engine::Canvas>()->sortingOrder = 2000;
    auto* scaler = canvasObject->AddComponent<engine::CanvasScaler>();
    scaler->referenceResolution = {1080.0f, 1920.0f};
    scaler->matchWidthOrHeight = 0.5f;
    engine::Image* band = uikit::Panel(world, "SaveNotice", &canvasObject->transform(),
                                       {{0.06f, 0.47f}, {0.94f, 0.53f}}, kNoticeBack);
    band->raycastTarget = false;
    engine::Text* text = uikit::Label(world, "SaveNoticeText", &band->transform(), {},
                                      "Could not save", 44.0f, kNoticeText);
    text->raycastTarget = false;
    text->alignment = engine::TextAnchor::MiddleCenter;
    band->gameObject().SetActive(false);
    auto* notice = canvasObject->AddComponent<SaveFailedNotice>();
    notice->persistentData.Reset(data);
    notice->panel.Reset(&band->gameObject());
    notice->label.Reset(text);
}
}  // namespace

engine::GameObject* BuildGameManagerObject(engine::World& world) {
    engine::World::BuildScope scope(world);
    engine::GameObject* root = world.CreateObject("GameManager");
    // The services sit on the manager's own object, so they survive with it and
    // go with it when a duplicate manager removes itself.
    auto* refs = root->AddComponent<Refs>();
    auto* yields = root->AddComponent<YieldPool>();
    auto* legs = root->AddComponent<LegLibrary>();
    auto* cosmetics = root->AddComponent<CosmeticLibrary>();

    engine::GameObject* poolObject = world.CreateObject("Pooler", &root->transform());
    engine::GameObject* container = world.CreateObject("PoolContainer", &poolObject->transform());
    engine::GameObject* expansions = world.CreateObject("PoolExpansions", &poolObject->transform());
    auto* pooler = poolObject->AddComponent<Pooler>();
    // The end-of-race coin burst's pool; content/pools.json sets how many copies it
    // makes at start (FillGameLibraries), and an empty queue grows as it is pulled.
    pooler->poolList = std::make_shared<PoolList>();
    pooler->poolList->pools.push_back({MakeBurstCoinTemplate(), 0});
    pooler->poolContainer.Reset(container);
    pooler->PoolExpansions.Reset(expansions);

    // The cloud part and the player's data. Not signed in until the first sign-in succeeds; a
    // new player starts from a record of zeros, and vibration is on.
    auto* cloud = root->AddComponent<GoogleSavedGames>();
    cloud->signInStatus = engine::SignInStatus::Canceled;
    auto* data = root->AddComponent<PersistentData>();
    data->googleSavedGames.Reset(cloud);
    data->saveFileName = "gamedata.sav";
    data->vibration = 1;

    BuildSaveFailedNotice(world, root, data);
    // Asks for a review once in a run, after the third win.
    root->AddComponent<ReviewBeggar>();

    auto* manager = root->AddComponent<GameManager>();
    manager->PersistentData.Reset(data);
    manager->Refs.Reset(refs);
    manager->YieldPool.Reset(yields);
    manager->Pooler.Reset(pooler);
    manager->LegLibrary.Reset(legs);
    manager->CosmeticLibrary.Reset(cosmetics);
    return root;
}

void AddSoundBoard(GameManager& manager, std::shared_ptr<SoundBank> bank) {
    auto* board = manager.gameObject().AddComponent<SoundBoard>();
    board->bank = std::move(bank);
}

void BuildLoadingScene(engine::World& world) {
    BuildGameManagerObject(world);
    // The ad manager, its rewards container and the analytics start, set up from content/ads.json.
    BuildAdManagerObject(world);

    // What the player sees for the quarter second before the level opens.
    engine::World::BuildScope scope(world);
    engine::GameObject* camera = world.CreateObject("Main Camera");
    camera->SetTag("MainCamera");
    camera->transform().SetPosition({0.0f, 0.0f, -10.0f});
    camera->AddComponent<engine::Camera>();
    engine::GameObject* canvas = uikit::MakeCanvas(world, "LoadingCanvas");
    uikit::Panel(world, "Backdrop", &canvas->transform(), {}, kBackdrop);
    uikit::Label(world, "Title", &canvas->transform(), {{0.0f, 0.52f}, {1.0f, 0.62f}}, "INKSTRIDE",
                 120.0f, kTitle);
    uikit::Label(world, "Loading", &canvas->transform(), {{0.0f, 0.42f}, {1.0f, 0.48f}},
                 "Loading...", 54.0f, kSubtitle);
    world.CreateObject("LoadingScreen")->AddComponent<LoadingScreen>();
}
