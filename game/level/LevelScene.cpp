#include "game/level/LevelScene.h"

#include <cstdio>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/geometry/Mesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OcclusionFade.h"
#include "engine/render/ParticleSystem.h"
#include "engine/time/Time.h"
#include "engine/tween/Animator.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/cases/CaseScreen.h"
#include "game/content/BotLegs.h"
#include "game/content/ContentLoader.h"
#include "game/data/PersistentData.h"
#include "game/data/UpgradeConfig.h"
#include "game/drawing/GuideLineRendererDrawLoop.h"
#include "game/drawing/ObjectCreator.h"
#include "game/drawing/UILineDrawer.h"
#include "game/frame/GameManager.h"
#include "game/frame/Pooler.h"
#include "game/frame/Refs.h"
#include "game/level/BoardBuilder.h"
#include "game/level/CourseBuilder.h"
#include "game/level/GroundMarks.h"
#include "game/level/LegTemplate.h"
#include "game/level/LevelMood.h"
#include "game/level/LoadingScene.h"
#include "game/level/Scenery.h"
#include "game/level/WalkerTemplate.h"
#include "game/menus/MenuBar.h"
#include "game/menus/MenuScreens.h"
#include "game/menus/SettingsUI.h"
#include "game/race/Coin.h"
#include "game/race/EndBanner.h"
#include "game/race/EndPhotoNotes.h"
#include "game/race/EndgameCoinManager.h"
#include "game/race/EndgameUI.h"
#include "game/race/FollowCam.h"
#include "game/race/LevelManager.h"
#include "game/race/RaceEffects.h"
#include "game/race/RaceFraming.h"
#include "game/race/RaceHud.h"
#include "game/race/StuckPrompt.h"
#include "game/shop/LoadoutUI.h"
#include "game/shop/ModsUI.h"
#include "game/shop/ShopScreens.h"
#include "game/sound/SoundBank.h"
#include "game/uikit/Sprites.h"
#include "game/uikit/UiKit.h"
#include "game/walker/CosmeticLibrary.h"
#include "game/walker/DWalker.h"
#include "game/walker/LegLibrary.h"

namespace {

const glm::vec4 kWhite{1.0f};
const glm::vec4 kLevelInk{0.12f, 0.12f, 0.16f, 1.0f};
// The gold of the placing banner and the countdown, and the banner's ink-blue cloth.
const glm::vec4 kBannerGold{1.0f, 0.84f, 0.30f, 1.0f};
const glm::vec4 kBannerBack{0.10f, 0.13f, 0.30f, 0.92f};

struct LevelCameras {
    engine::Camera* main = nullptr;
    engine::Camera* draw = nullptr;
    RaceFraming* framing = nullptr;
};

LevelCameras BuildCameras(engine::World& world, const GameContent& content,
                          const LevelContent& level) {
    // The rig follows the player's walker at its own depth; the camera sits on it.
    engine::GameObject* rig = world.CreateObject("CameraRig");
    rig->transform().SetPosition(level.camera.position);
    engine::GameObject* camObject = world.CreateObject("Main Camera", &rig->transform());
    camObject->SetTag("MainCamera");
    camObject->transform().SetLocalEulerAngles(level.camera.rotation);
    auto* camera = camObject->AddComponent<engine::Camera>();
    camera->fieldOfView = level.camera.fieldOfView;
    // The drawing board's builder keeps the view above the board while the board is up.
    auto* follow = rig->AddComponent<FollowCam>();
    follow->mainCamera = camera;
    auto* framing = camObject->AddComponent<RaceFraming>();
    framing->follow.Reset(follow);
    framing->baseRotation = level.camera.rotation;

    // The draw camera only converts board points to world points; it draws nothing.
    engine::Camera* draw = MakeDrawCamera(world, content.board);
    draw->cullingMask = 0;
    draw->SetEnabled(false);

    // The sun stands high and a little behind the camera's left, so shadows fall beside the
    // walkers onto the course, where the camera sees them touch the ground.
    engine::GameObject* light = world.CreateObject("Directional Light");
    light->transform().SetEulerAngles({50.0f, -30.0f, 0.0f});
    auto* sun = light->AddComponent<engine::Light>();
    sun->shadows = true;
    sun->shadowStrength = 0.55f;
    sun->shadowDistance = 14.0f;
    sun->shadowRadius = 18.0f;
    // The level's mood: its sky, sun, shade and haze, with a rim that outlines dark legs.
    ApplyMoodLook(MoodLook(level.mood), *sun);
    return {camera, draw, framing};
}

// Builds the ground, the course pieces and the scenery; returns the renderers that may fade out
// of the way of the player's view: the pieces' solid parts and the scenery, not the ground the
// walkers run on nor the coins they pick up.
std::vector<engine::MeshRenderer*> BuildCourse(engine::World& world, const LevelContent& level) {
    engine::GameObject* course = world.CreateObject("Course");
    for (const GroundPieceContent& piece : level.ground) {
        engine::GameObject* o = world.CreateObject(piece.name, &course->transform());
        o->transform().SetPosition(piece.position);
        o->transform().SetEulerAngles(piece.rotation);
        auto* box = o->AddComponent<engine::BoxCollider>();
        box->SetSize(piece.size);
        box->SetSharedMaterial(piece.physicsMaterial);
        o->AddComponent<engine::MeshFilter>()->mesh = engine::Mesh::Box(piece.size);
        auto* look = o->AddComponent<engine::MeshRenderer>();
        look->material = piece.material;
        look->castShadows = true;
    }
    const std::size_t groundPieces = course->transform().children().size();
    BuildCoursePieces(world, course->transform(), level);
    BuildGroundMarks(world, level);
    engine::GameObject* scenery = BuildScenery(world, level.scenery);

    std::vector<engine::MeshRenderer*> fading;
    const std::vector<engine::Transform*>& built = course->transform().children();
    for (std::size_t i = groundPieces; i < built.size(); ++i) {
        if (built[i]->gameObject().GetComponent<Coin>()) continue;
        built[i]->gameObject().GetComponentsInChildren<engine::MeshRenderer>(fading);
    }
    scenery->GetComponentsInChildren<engine::MeshRenderer>(fading);
    return fading;
}

// Whatever of the course stands between the main camera and the player's walker fades to a pale
// pane while it does, so a mill blade sweeping past never hides the player's own walker; the
// bots' bodies are kept in view the same way. Made after the camera rig, so it sees where the
// rig put the camera this frame.
BotsInView* KeepWalkersInView(engine::World& world, engine::Camera& camera,
                              engine::GameObject& player,
                              const std::vector<engine::MeshRenderer*>& fading) {
    engine::GameObject* view = world.CreateObject("Player View");
    auto* fade = view->AddComponent<engine::OcclusionFade>();
    fade->camera.Reset(&camera);
    const DWalker* walker = player.GetComponent<DWalker>();
    fade->target.Reset(walker && walker->mainBody ? walker->mainBody.Get() : &player.transform());
    // The body and the legs reaching about a unit round it.
    fade->targetRadius = 1.0f;
    fade->margin = 0.5f;
    fade->fadedOpacity = 0.25f;
    fade->fadeSeconds = 0.25f;
    fade->holdSeconds = 0.3f;
    for (engine::MeshRenderer* r : fading) {
        fade->Watch(r);
        // A box piece (a mill's blade, a wall) faded right before the camera keeps its edges, so
        // it reads as a blade passing, not a pane over the view.
        const auto* filter = r->gameObject().GetComponent<engine::MeshFilter>();
        const std::string shape = filter && filter->mesh ? filter->mesh->name : std::string();
        if (shape == "Box" || shape == "RoundedBox") r->fadedEdgePixels = 3.0f;
    }
    auto* bots = view->AddComponent<BotsInView>();
    bots->fade.Reset(fade);
    return bots;
}

// The level's number and name on the desk right of the board while the race runs in a wide
// window, where the menu bar's buttons stood before it; a phone has no desk there.
class DeskLevelName : public engine::Component {
  public:
    engine::Ref<engine::GameObject> race;  // the race's own pieces, shown while it runs
    engine::Ref<engine::Text> number;
    engine::Ref<engine::Text> name;
    std::string levelName;

    void OnAfterFrame() override {
        if (!number || !name) return;
        const auto* rt = gameObject().GetComponent<engine::RectTransform>();
        const bool show = race && race->activeInHierarchy() && rt && uikit::IsWide(*rt);
        if (show) {
            // The scene's index is the level's number, as the race's own level numbers show it.
            number->text = "LEVEL " + std::to_string(world().activeSceneIndex());
            name->text = levelName;
        }
        for (engine::Text* t : {number.Get(), name.Get()})
            if (t->enabled() != show) t->SetEnabled(show);
    }
};

struct LevelUi {
    engine::Transform* root = nullptr;
    engine::Transform* screens = nullptr;
    engine::GameObject* pregame = nullptr;
    engine::GameObject* ingame = nullptr;
    engine::GameObject* endgame = nullptr;
    engine::GameObject* coinsPanel = nullptr;
    engine::Image* coinsIcon = nullptr;
    engine::Text* searching = nullptr;
    engine::Text* countdown = nullptr;
    engine::Animator* countdownAnimator = nullptr;
    engine::Text* placement = nullptr;
    engine::Text* startLevel = nullptr;
    engine::Text* nextLevel = nullptr;
    engine::Text* coins = nullptr;
    engine::Slider* minimap[3] = {};
    RaceCoinCounter* coinCounter = nullptr;
    MinimapColours* minimapColours = nullptr;
    ShopScreens shop;
    MenuBar* bar = nullptr;
};

LevelUi BuildUi(engine::World& world, const GameContent& content) {
    LevelUi ui;
    engine::GameObject* canvas = uikit::MakeCanvas(world, "Level Canvas");
    engine::Transform* root = &canvas->transform();
    ui.root = root;

    // Before the race: the status line and the drawing board's element.
    ui.pregame = &uikit::Element(world, "PregamePanel", root)->gameObject();
    ui.searching = uikit::Label(world, "SearchingPlayers", &ui.pregame->transform(),
                                {{0.05f, 0.62f}, {0.95f, 0.70f}}, "", 50.0f, kLevelInk);
    uikit::Readable(ui.searching, 6.0f);

    // During the race: the level numbers and one progress marker per walker slot.
    ui.ingame = &uikit::Element(world, "IngamePanel", root)->gameObject();
    ui.startLevel = uikit::Label(world, "StartLevel", &ui.ingame->transform(),
                                 {{0.02f, 0.93f}, {0.12f, 0.98f}}, "", 56.0f, kLevelInk);
    ui.nextLevel = uikit::Label(world, "NextLevel", &ui.ingame->transform(),
                                {{0.88f, 0.93f}, {0.98f, 0.98f}}, "", 56.0f, kLevelInk);
    uikit::Readable(ui.startLevel, 6.0f, true);
    uikit::Readable(ui.nextLevel, 6.0f, true);
    const glm::vec4 fills[3] = {
        {0.95f, 0.55f, 0.15f, 1.0f}, {0.25f, 0.55f, 0.95f, 1.0f}, {0.40f, 0.80f, 0.35f, 1.0f}};
    for (int i = 0; i < 3; ++i) {
        const float top = 0.92f - 0.03f * static_cast<float>(i);
        ui.minimap[i] =
            uikit::ProgressSlider(world, "Minimap" + std::to_string(i + 1), &ui.ingame->transform(),
                                  {{0.15f, top - 0.02f}, {0.85f, top}},
                                  {0.08f, 0.09f, 0.14f, 0.55f}, fills[i], kWhite, false);
        // Each bar ends in its walker's head, standing out above and below the bar.
        if (auto* head = ui.minimap[i]->handleRect->gameObject().GetComponent<engine::Image>()) {
            head->sprite = sprites::Head();
            ui.minimap[i]->handleRect->sizeDelta = {58.0f, 20.0f};
        }
    }
    // The coins of this race, pinned to the upper right corner under the next level's number,
    // where the balance shows between races (the balance is hidden while the race runs): a dark
    // plate like the level numbers', so it reads as part of the race and not of a menu, in every
    // window shape.
    engine::Image* raceCoinsPlate = uikit::PanelAt(
        world, "RaceCoins", &ui.ingame->transform(),
        {{1.0f, 1.0f}, {-160.0f, -380.0f}, {240.0f, 100.0f}}, {0.08f, 0.09f, 0.14f, 0.82f}, false);
    engine::RectTransform* raceCoins = raceCoinsPlate->rectTransform();
    engine::Image* coinIcon =
        uikit::PanelAt(world, "RaceCoinsIcon", &raceCoins->transform(),
                       {{0.0f, 0.5f}, {52.0f, 0.0f}, {76.0f, 76.0f}}, kWhite, false);
    coinIcon->sprite = sprites::Coin();
    engine::Text* raceCoinsText = uikit::Label(world, "RaceCoinsText", &raceCoins->transform(),
                                               {{0.0f, 0.0f}, {1.0f, 1.0f}}, "0", 60.0f, kLevelInk);
    // From the coin's right to the plate's right edge.
    raceCoinsText->rectTransform()->Set({0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {50.0f, 0.0f},
                                        {-108.0f, 0.0f});
    raceCoinsText->alignment = engine::TextAnchor::MiddleLeft;
    uikit::Readable(raceCoinsText, 6.0f);
    ui.coinCounter = raceCoins->gameObject().AddComponent<RaceCoinCounter>();
    ui.coinCounter->label.Reset(raceCoinsText);
    ui.minimapColours = ui.ingame->AddComponent<MinimapColours>();
    ui.ingame->SetActive(false);

    // The countdown, large, on its own canvas over every other screen of the level; "fadein"
    // pops the number.
    engine::GameObject* countdownCanvas = uikit::MakeCanvas(world, "Countdown Canvas", 50);
    // Its rectangle is a number's own size, so the pop at twice that stays on the screen.
    ui.countdown = uikit::Label(world, "Countdown", &countdownCanvas->transform(),
                                {{0.35f, 0.57f}, {0.65f, 0.73f}}, "", 300.0f, kLevelInk);
    uikit::Readable(ui.countdown, 12.0f);
    ui.countdown->color = kBannerGold;
    ui.countdownAnimator = ui.countdown->gameObject().AddComponent<engine::Animator>();
    ui.countdownAnimator->SetClip("fadein", [](engine::GameObject& target) {
        // The number pops in, then fades before the next one.
        // It bursts in large, overshoots back to its size, holds, then fades fast: all within
        // the 0.7 s a number shows, so one number's fade never dims the next.
        target.transform().SetLocalScale(glm::vec3(2.0f));
        engine::Tweens::Scale(target, glm::vec3(1.0f), 0.35f).SetEase(engine::Ease::OutBack);
        if (auto* text = target.GetComponent<engine::Text>()) {
            engine::Ref<engine::Text> label(text);
            text->color.a = 1.0f;
            text->outlineColor.a = 1.0f;
            engine::Tweens::Value(1.0f, 0.0f, 0.3f,
                                  [label](float a) {
                                      if (!label) return;
                                      label->color.a = a;
                                      label->outlineColor.a = a;
                                  })
                .SetEase(engine::Ease::Linear)
                .SetDelay(0.35f);
        }
    });

    // The coin balance, pinned to the upper right corner above UPGRADES in every window shape:
    // the race's coin counter takes over that corner while the race runs.
    ui.coinsPanel = &uikit::ElementAt(world, "CoinsPanel", root,
                                      {{1.0f, 1.0f}, {-220.0f, -70.0f}, {380.0f, 110.0f}})
                         ->gameObject();
    // A coin, then the amount beside it.
    ui.coinsIcon =
        uikit::PanelAt(world, "CoinsIcon", &ui.coinsPanel->transform(),
                       {{0.0f, 0.5f}, {60.0f, 0.0f}, {72.0f, 72.0f}}, uikit::theme().gold, false);
    ui.coinsIcon->sprite = uikit::CoinIcon();
    ui.coins = uikit::Label(world, "Coins", &ui.coinsPanel->transform(),
                            {{0.0f, 0.0f}, {1.0f, 1.0f}}, "", 60.0f, kLevelInk);
    // From the coin's right to the panel's right edge.
    ui.coins->rectTransform()->Set({0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {55.0f, 0.0f},
                                   {-130.0f, 0.0f});
    ui.coins->alignment = engine::TextAnchor::MiddleLeft;
    uikit::Readable(ui.coins, 6.0f);

    // After the race: the end-of-race screen and the placing.
    EndgameUI* endgame = BuildEndgameUIPanel(world, *root, ui.coinsPanel);
    ui.endgame = &endgame->gameObject();
    // Between races: the menu bar over the level screen and the end-of-race panel.
    ui.bar = BuildMenuBar(world, *root, endgame);
    // The placing, a gold-lettered banner over the photo that keeps off the walkers in it.
    ui.placement =
        uikit::Label(world, "Placement", root, {{0.1f, 0.7f}, {0.9f, 0.7f}}, "", 64.0f, kLevelInk);
    uikit::Readable(ui.placement, 6.0f, true);
    ui.placement->color = kBannerGold;
    ui.placement->backdropColor = kBannerBack;
    ui.placement->backdropPadding = {48.0f, 22.0f};
    ui.placement->rectTransform()->sizeDelta = {0.0f, 230.0f};
    ui.placement->gameObject().AddComponent<EndBanner>()->hiddenWhile = endgame->showuihiddeni;
    // Under the banner after a lost race: who won and by how much; over the player's walker in
    // the photo: whose it is.
    engine::Text* winnerNote = uikit::Label(world, "WinnerNote", &ui.placement->transform(),
                                            {{0.05f, -0.3f}, {0.95f, 0.0f}}, "", 48.0f, kWhite);
    uikit::Readable(winnerNote, 9.0f, true);
    winnerNote->backdropColor = kBannerBack;
    winnerNote->backdropPadding = {24.0f, 6.0f};
    winnerNote->alignment = engine::TextAnchor::MiddleCenter;
    winnerNote->SetEnabled(false);
    engine::Text* youTag = uikit::LabelAt(
        world, "YouTag", root, {{0.5f, 0.5f}, {}, {220.0f, 70.0f}}, "YOU", 48.0f, kBannerGold);
    uikit::Readable(youTag, 9.0f);
    youTag->color = kBannerGold;
    youTag->alignment = engine::TextAnchor::LowerCenter;
    youTag->rectTransform()->pivot = {0.5f, 0.0f};
    youTag->SetEnabled(false);
    auto* notes = ui.placement->gameObject().AddComponent<EndPhotoNotes>();
    notes->youTag.Reset(youTag);
    notes->winnerNote.Reset(winnerNote);
    notes->hiddenWhile = endgame->showuihiddeni;
    if (endgame->exhausted_txt)
        notes->soloLineGivesWayTo.Reset(&endgame->exhausted_txt->gameObject());
    ui.placement->SetEnabled(false);

    // The screens opened between races, over the level's canvas.
    ui.screens = &uikit::MakeCanvas(world, "Screens Canvas", uikit::kScreensSortOrder)->transform();
    ui.shop = BuildShopScreens(world, *ui.screens, content.upgrade, content.items.itemTable);
    if (ui.shop.mods) ui.bar->Attach(MenuBar::kUpgrades, ui.shop.mods);
    if (ui.shop.loadout) ui.bar->Attach(MenuBar::kSkins, ui.shop.loadout);
    const MenuScreens menus = BuildMenuScreens(world, *ui.screens, content.menus);
    ui.bar->Attach(MenuBar::kSettings, menus.settings);
    return ui;
}

// The prompt that tells a player whose walker is stuck to draw again, just above the board.
void BuildStuckPrompt(engine::World& world, engine::Transform& root, const BoardContent& b,
                      const BoardObjects& board) {
    const float boardTop = (b.rectMin.y + b.rectSize.y) / static_cast<float>(b.referenceScreen.y);
    engine::Image* panel = uikit::Panel(world, "StuckPrompt", &root,
                                        {{0.08f, boardTop + 0.012f}, {0.92f, boardTop + 0.072f}},
                                        {0.12f, 0.12f, 0.16f, 0.86f});
    panel->raycastTarget = false;
    uikit::Label(world, "StuckPromptText", &panel->transform(), {}, "Stuck? Draw new legs!", 52.0f,
                 {1.0f, 0.78f, 0.30f, 1.0f});
    auto* prompt = world.CreateObject("StuckPromptDriver", &root)->AddComponent<StuckPrompt>();
    prompt->prompt.Reset(&panel->gameObject());
    prompt->glow.Reset(board.glow);
    prompt->board.Reset(board.drawer);
    panel->gameObject().SetActive(false);
}

}  // namespace

void BuildLevelScene(engine::World& world, const GameContent& content, const LevelContent& level,
                     const LevelBuildOptions& options) {
    // What collides with what: walkers' parts meet the course, not each other.
    if (engine::PhysicsWorld* physics = engine::PhysicsWorld::For(world))
        content.physics.ApplyTo(*physics);
    const LevelCameras cameras = BuildCameras(world, content, level);
    const std::vector<engine::MeshRenderer*> fading = BuildCourse(world, level);

    engine::GameObject* creatorObject = world.CreateObject("ObjectCreator");
    LegTemplateSettings legs;
    legs.material = content.walker.legs.material;
    legs.physicsMaterial = content.walker.legs.physicsMaterial;
    legs.mass = content.walker.legs.mass;
    legs.layer = content.walker.layer;
    auto* creator = creatorObject->AddComponent<ObjectCreator>();
    creator->creationTemplate = MakeLegTemplate(legs);
    creator->drawn = options.drawn;

    const LevelUi ui = BuildUi(world, content);
    // The loot cases: their screen over the level, and the chest that opens it before the race.
    if (content.cases) {
        const CaseScreenObjects cases =
            BuildCaseScreen(world, *ui.screens, *content.cases, content.items.itemTable.get());
        // The chest stands in the menu bar's slot: before the race and on the end panel.
        if (ui.bar && ui.bar->chestSlot)
            BuildChest(world, ui.bar->chestSlot->transform(), *content.cases, cases);
    }
    LegLibrary* library = GameManager::Instance ? GameManager::Instance->LegLibrary.Get() : nullptr;
    // The leg library holds the recordings of this level's bots while the level runs.
    if (library) library->records = BotLegsOf(level, content.legs);
    const BoardObjects board =
        BuildDrawingBoard(world, *ui.root, content.board, cameras.main, cameras.draw, library);

    BuildStuckPrompt(world, *ui.root, content.board, board);
    {
        // Over the board's desk, in the column where SKINS and UPGRADES stand between races.
        engine::RectTransform* desk = uikit::ElementAt(
            world, "DeskLevel", ui.root, {{0.75f, 0.0f}, {270.0f, 440.0f}, {560.0f, 260.0f}});
        const glm::vec4 deskText{0.90f, 0.88f, 0.82f, 1.0f};
        engine::Text* number =
            uikit::Label(world, "DeskLevelNumber", &desk->transform(), {{0.0f, 0.5f}, {1.0f, 1.0f}},
                         "", uikit::theme().titleSize, deskText);
        engine::Text* name =
            uikit::Label(world, "DeskLevelName", &desk->transform(), {{0.0f, 0.0f}, {1.0f, 0.5f}},
                         "", uikit::theme().bodyTextSize, deskText);
        number->SetEnabled(false);
        name->SetEnabled(false);
        auto* view = desk->gameObject().AddComponent<DeskLevelName>();
        view->race.Reset(ui.ingame);
        view->number.Reset(number);
        view->name.Reset(name);
        view->levelName = level.name;
        name->upperCase = true;
    }
    // The menu bar over the board's desk: in a wide window its buttons stand on the desk.
    if (ui.bar) ui.bar->transform().SetAsLastSibling();

    engine::GameObject* managerObject = world.CreateObject("LevelManager");
    auto* manager = managerObject->AddComponent<LevelManager>();
    manager->BotTemplate =
        MakeBotTemplate(content.walker, content.bot, content.items, content.upgrade, options.drawn);
    manager->player2SpawnPos = level.player2SpawnPos;
    manager->player3SpawnPos = level.player3SpawnPos;
    manager->mapSettings = level.mapSettings;
    if (!options.bots) manager->mapSettings.mapPlayerCount = 1;
    manager->countdownAnimator = ui.countdownAnimator;
    manager->countdown_txt = ui.countdown;
    manager->searchingPlayers_txt = ui.searching;
    manager->drawingBox = board.board;
    if (board.drawer) {
        engine::Ref<LevelManager> race(manager);
        board.drawer->onStrokeOpened = [race] {
            if (race) race->BoardStrokeOpened();
        };
        board.drawer->onStrokeFinished = [race](const std::vector<glm::vec3>& points) {
            if (race) race->BoardStrokeFinished(points);
        };
    }
    manager->guidelinerenderer = board.guide;
    manager->pregameUIPanel = ui.pregame;
    manager->ingameUIPanel = ui.ingame;
    manager->endgameUIPanel = ui.endgame;
    manager->placement_txt = ui.placement;
    manager->minimap1 = ui.minimap[0];
    manager->minimap2 = ui.minimap[1];
    manager->minimap3 = ui.minimap[2];
    manager->startLevel_txt = ui.startLevel;
    manager->nextLevel_txt = ui.nextLevel;
    manager->coins_txt = ui.coins;
    manager->coinsPanel = ui.coinsPanel;
    // Until the balance is laid out, the coins would gather in the upper right corner.
    manager->endgameCoinManager = BuildEndgameCoinManager(
        world, *cameras.main, level.coinBurst, {0.9f, 0.96f}, ui.coinsIcon->rectTransform());

    engine::GameObject* effects = world.CreateObject("Race Effects");
    auto* particles = effects->AddComponent<engine::ParticleSystem>();
    auto* raceEffects = effects->AddComponent<RaceEffects>();
    raceEffects->particles.Reset(particles);
    raceEffects->presets = content.effects;
    // The race's own pieces show this race.
    raceEffects->level.Reset(manager);
    cameras.framing->level.Reset(manager);
    ui.coinCounter->level.Reset(manager);
    ui.minimapColours->level.Reset(manager);

    engine::Template walker =
        MakeWalkerTemplate(content.walker, content.items, content.upgrade, options.drawn);
    engine::GameObject* player = world.Instantiate(walker, level.playerSpawn);
    player->SetName("Player DWalker");
    if (options.drawn)
        KeepWalkersInView(world, *cameras.main, *player, fading)->level.Reset(manager);
}

void FillGameLibraries(GameManager& manager, const GameContent& content) {
    if (manager.LegLibrary) manager.LegLibrary->records = content.legs.records;
    if (manager.PersistentData && content.upgrade) {
        // A loaded record's sliders are kept inside the ranges the shop offers.
        manager.PersistentData->speedSliderLimit = content.upgrade->SpeedSliderMax();
        manager.PersistentData->stabilitySliderLimit = content.upgrade->StabilitySliderMax();
        manager.PersistentData->speedLevelLimit = content.upgrade->speedUpgradeMaxLevel;
        manager.PersistentData->stabilityLevelLimit = content.upgrade->stabilityUpgradeMaxLevel;
    }
    // The pools fill on the pool's first frame, after this.
    if (manager.Pooler && manager.Pooler->poolList) {
        for (const PoolContent& size : content.pools)
            for (Pool& pool : manager.Pooler->poolList->pools)
                if (pool.poolTemplate.name == size.name) pool.poolSize = size.poolSize;
    }
    if (manager.CosmeticLibrary) {
        manager.CosmeticLibrary->bodyMaterials = content.cosmetics.bodyMaterials;
        manager.CosmeticLibrary->bodyShapes = content.cosmetics.bodyShapes;
    }
}

std::vector<engine::SceneInfo> MakeGameScenes(std::shared_ptr<const GameContent> content,
                                              LevelBuildOptions options) {
    std::vector<engine::SceneInfo> scenes;
    // The sounds are made once, when the loading scene is first built.
    auto sounds = std::make_shared<std::shared_ptr<SoundBank>>();
    scenes.push_back({"Loading", [content, sounds](engine::World& world) {
                          BuildLoadingScene(world);
                          if (!*sounds && content->sounds)
                              *sounds = std::make_shared<SoundBank>(content->sounds);
                          // The manager is not entered as the instance before the scene's
                          // build ends; fill every manager there is (a duplicate goes anyway).
                          for (GameManager* manager : world.FindObjectsOfType<GameManager>(true)) {
                              FillGameLibraries(*manager, *content);
                              if (*sounds) AddSoundBoard(*manager, *sounds);
                          }
                      }});
    // A level read when it is played is kept while its scene runs: one level at a time.
    auto playing = std::make_shared<std::shared_ptr<const LevelContent>>();
    for (std::size_t i = 0; i < LevelCount(*content); ++i) {
        const std::string name =
            i < content->levels.size() ? content->levels[i].name : content->levelFiles[i];
        scenes.push_back({name, [content, i, options, playing](engine::World& world) {
                              if (i < content->levels.size()) {
                                  BuildLevelScene(world, *content, content->levels[i], options);
                                  return;
                              }
                              playing->reset();
                              try {
                                  *playing =
                                      std::make_shared<const LevelContent>(LoadLevel(*content, i));
                              } catch (const ContentError& e) {
                                  // A damaged level file: said in one line, and the game ends
                                  // as it does when asked to (queued saves finish).
                                  std::fprintf(stderr, "inkstride: %s\n", e.what());
                                  engine::Log::Error(e.what());
                                  world.RequestQuit();
                                  return;
                              }
                              BuildLevelScene(world, *content, **playing, options);
                          }});
    }
    return scenes;
}
