#include "game/level/LoadingScene.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture2D.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsContent.h"
#include "game/data/GoogleSavedGames.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"
#include "game/frame/Pooler.h"
#include "game/level/CourseBuilder.h"
#include "game/menus/ReviewBeggar.h"
#include "game/race/LoadingScreen.h"
#include "game/sound/SoundBoard.h"
#include "game/uikit/PictureCanvas.h"
#include "game/uikit/SaveFailedNotice.h"
#include "game/uikit/UiKit.h"
#include "game/walker/CosmeticLibrary.h"
#include "game/walker/LegLibrary.h"

namespace {
const glm::vec4 kTitle{0.13f, 0.15f, 0.22f, 1.0f};
const glm::vec4 kLoadingInk{0.10f, 0.09f, 0.13f, 1.0f};
const glm::vec4 kPaper{0.98f, 0.96f, 0.90f, 1.0f};
const glm::vec4 kGold{1.0f, 0.76f, 0.16f, 1.0f};
const glm::vec4 kSkyTop{0.33f, 0.58f, 0.90f, 1.0f};
const glm::vec4 kSkyHorizon{0.82f, 0.91f, 0.98f, 1.0f};
const glm::vec4 kFarHill{0.62f, 0.84f, 0.52f, 1.0f};
const glm::vec4 kNearHill{0.50f, 0.76f, 0.42f, 1.0f};
const glm::vec4 kMeadow{0.45f, 0.72f, 0.36f, 1.0f};
const glm::vec4 kMowed{0.40f, 0.66f, 0.32f, 1.0f};
// How long the loading scene waits before the level opens (LoadingScreen's wait).
constexpr float kLoadingWait = 0.25f;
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
// The sky: a deeper blue at the top fading to a pale horizon.
std::shared_ptr<engine::Texture2D> SkyPicture() {
    constexpr int kRows = 64;
    auto sky = std::make_shared<engine::Texture2D>(2, kRows, engine::Texture2D::Format::Rgba8);
    std::vector<std::uint8_t>& px = sky->pixels();
    for (int y = 0; y < kRows; ++y) {
        const float t = static_cast<float>(y) / static_cast<float>(kRows - 1);
        const glm::vec4 c = glm::mix(kSkyHorizon, kSkyTop, t * t * (3.0f - 2.0f * t));
        for (int x = 0; x < 2; ++x)
            for (int k = 0; k < 4; ++k)
                px[(static_cast<std::size_t>(y) * 2 + x) * 4 + k] =
                    static_cast<std::uint8_t>(std::lround(c[k] * 255.0f));
    }
    sky->MarkChanged();
    return sky;
}

// The hero as the player first meets it: the rounded paper body with its ink outline, ink-oval
// eyes with a glint looking ahead (to the right, where the course runs) and a small smile; the
// axle of its legs at the body's lower middle.
std::shared_ptr<engine::Texture2D> WalkerPicture() {
    sprites::PictureCanvas c(256);
    c.Box({34.0f, 92.0f}, {222.0f, 230.0f}, 46.0f, kLoadingInk);
    c.Box({44.0f, 102.0f}, {212.0f, 220.0f}, 37.0f, kPaper);
    // A soft shade along the bottom and a highlight at the top give it some roundness.
    c.Box({52.0f, 104.0f}, {204.0f, 126.0f}, 11.0f, glm::vec4(0.80f, 0.78f, 0.74f, 0.55f));
    c.Box({70.0f, 196.0f}, {150.0f, 210.0f}, 7.0f, glm::vec4(1.0f, 1.0f, 1.0f, 0.9f));
    for (float x : {150.0f, 188.0f}) {
        c.Ellipse({x, 166.0f}, {11.0f, 17.0f}, kLoadingInk);
        c.Ellipse({x + 4.0f, 173.0f}, {4.0f, 5.0f}, glm::vec4(1.0f));
    }
    c.Ellipse({132.0f, 140.0f}, {10.0f, 6.0f}, glm::vec4(0.95f, 0.55f, 0.55f, 0.45f));
    c.Ellipse({198.0f, 140.0f}, {7.0f, 6.0f}, glm::vec4(0.95f, 0.55f, 0.55f, 0.45f));
    // The smile: an ink crescent.
    c.Ellipse({170.0f, 136.0f}, {14.0f, 8.0f}, kLoadingInk);
    c.Ellipse({170.0f, 141.0f}, {16.0f, 8.0f}, kPaper);
    return c.Done();
}

// One leg as players draw it most: a wobbly ink loop, off the centre of the picture (its axle),
// so a turning leg shows it turns; the axle's mount in grey.
std::shared_ptr<engine::Texture2D> LegPicture(glm::vec4 ink) {
    sprites::PictureCanvas c(256);
    const glm::vec2 centre{138.0f, 116.0f};
    // Radius 84 give or take 9, 11 pixels of ink either side of it.
    const glm::vec2 reach(84.0f + 9.0f + 12.0f);
    c.Fill(
        ink,
        [&](float x, float y) {
            const glm::vec2 d{x - centre.x, y - centre.y};
            const float angle = std::atan2(d.y, d.x);
            const float radius = 84.0f + 9.0f * std::sin(angle * 3.0f + 0.6f);
            return 11.0f - std::abs(glm::length(d) - radius) + 0.5f;
        },
        centre - reach, centre + reach);
    c.Ellipse({128.0f, 128.0f}, {16.0f, 16.0f}, glm::vec4(0.30f, 0.31f, 0.36f, 1.0f));
    c.Ellipse({128.0f, 128.0f}, {7.0f, 7.0f}, glm::vec4(0.62f, 0.63f, 0.68f, 1.0f));
    return c.Done();
}

// While the scene waits, the legs turn (as on the course, about their axle) and the bar fills
// with the wait.
class LoadingCue : public engine::Component {
  public:
    engine::Ref<engine::Image> fill;
    engine::Ref<engine::Transform> frontLeg;
    engine::Ref<engine::Transform> backLeg;

    void OnFrame() override {
        waited_ += engine::Time::deltaTime();
        if (fill) fill->fillAmount = std::clamp(waited_ / kLoadingWait, 0.0f, 1.0f);
        const float turn = -static_cast<float>(engine::Time::unscaledTime()) * 220.0f;
        if (frontLeg) frontLeg->SetLocalEulerAngles({0.0f, 0.0f, turn});
        if (backLeg) backLeg->SetLocalEulerAngles({0.0f, 0.0f, turn + 180.0f});
    }

  private:
    float waited_ = 0.0f;
};

// A white disc with an edge softened over a few pixels, large enough to stretch over a hill or
// a cloud without showing steps.
std::shared_ptr<engine::Texture2D> SoftBlobPicture() {
    static std::shared_ptr<engine::Texture2D> blob;
    if (!blob) {
        sprites::PictureCanvas c(256);
        c.Fill(glm::vec4(1.0f), [](float x, float y) {
            const float d = std::hypot(x - 128.0f, y - 128.0f);
            return (124.0f - d) / 4.0f;
        });
        blob = c.Done();
    }
    return blob;
}

// A soft round blob of `color` over `area`: hills and clouds.
void Blob(engine::World& world, const std::string& name, engine::Transform* parent,
          uikit::Area area, glm::vec4 color) {
    engine::Image* blob = uikit::Panel(world, name, parent, area, color);
    blob->sprite = SoftBlobPicture();
    blob->raycastTarget = false;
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
    engine::Transform* page = &canvas->transform();
    // A meadow under a sky, as the first level opens: the backdrop is also what the first
    // start's advert question shows behind it.
    engine::Image* sky = uikit::Panel(world, "Backdrop", page, {}, glm::vec4(1.0f));
    sky->sprite = SkyPicture();
    // Clouds keep their shape on any window: a size of their own, pinned near the top.
    for (const uikit::Spot& spot : {uikit::Spot{{0.22f, 0.89f}, {0.0f, 0.0f}, {520.0f, 110.0f}},
                                    uikit::Spot{{0.78f, 0.925f}, {0.0f, 0.0f}, {560.0f, 90.0f}}}) {
        engine::Image* cloud =
            uikit::PanelAt(world, "Cloud", page, spot, glm::vec4(1.0f, 1.0f, 1.0f, 0.8f), false);
        cloud->sprite = SoftBlobPicture();
    }
    Blob(world, "Hill", page, {{-0.25f, 0.18f}, {0.55f, 0.40f}}, kFarHill);
    Blob(world, "Hill", page, {{0.40f, 0.20f}, {1.30f, 0.43f}}, kFarHill);
    Blob(world, "Hill", page, {{-0.10f, 0.14f}, {0.80f, 0.34f}}, kNearHill);
    uikit::Panel(world, "Meadow", page, {{0.0f, 0.0f}, {1.0f, 0.27f}}, kMeadow)->raycastTarget =
        false;
    // Mowed bands across the meadow, as on the courses' grounds.
    for (float y : {0.0f, 0.11f, 0.21f})
        uikit::Panel(world, "Mowed", page, {{0.0f, y}, {1.0f, y + 0.05f}}, kMowed)->raycastTarget =
            false;

    engine::Text* title = uikit::Label(world, "Title", page, {{0.0f, 0.70f}, {1.0f, 0.80f}},
                                       "INKSTRIDE", 150.0f, kTitle);
    title->outlineColor = kPaper;
    title->outlineWidth = 12.0f;
    engine::Text* tagline = uikit::Label(world, "Tagline", page, {{0.0f, 0.645f}, {1.0f, 0.69f}},
                                         "DRAW YOUR LEGS. WIN THE RACE.", 48.0f, kLoadingInk);
    tagline->outlineColor = kPaper;
    tagline->outlineWidth = 9.0f;

    // The hero, standing on the meadow on its two looped legs, which turn behind its body (the
    // near one in ink, the far one greyer).
    engine::RectTransform* hero =
        uikit::ElementAt(world, "Hero", page, {{0.5f, 0.27f}, {0.0f, 215.0f}, {700.0f, 700.0f}});
    auto leg = [&](const std::string& name, glm::vec4 ink) {
        engine::Image* picture = uikit::PanelAt(world, name, &hero->transform(),
                                                {{0.5f, 0.5f}, {0.0f, -12.0f}, {500.0f, 500.0f}},
                                                glm::vec4(1.0f), false);
        picture->sprite = LegPicture(ink);
        return &picture->transform();
    };
    engine::Transform* backLeg = leg("BackLeg", glm::vec4(0.40f, 0.40f, 0.47f, 1.0f));
    engine::Transform* frontLeg = leg("FrontLeg", kLoadingInk);
    engine::Image* body =
        uikit::PanelAt(world, "Body", &hero->transform(),
                       {{0.5f, 0.5f}, {0.0f, 50.0f}, {550.0f, 550.0f}}, glm::vec4(1.0f), false);
    body->sprite = WalkerPicture();

    // The progress cue: a gold bar on an ink track filling while the level loads.
    engine::Image* track =
        uikit::PanelAt(world, "LoadingTrack", page, {{0.5f, 0.0f}, {0.0f, 150.0f}, {620.0f, 44.0f}},
                       kLoadingInk, false);
    engine::Image* fill = uikit::Panel(world, "LoadingFill", &track->transform(), {}, kGold);
    fill->rectTransform()->sizeDelta = {-12.0f, -12.0f};
    fill->raycastTarget = false;
    fill->type = engine::Image::Type::Filled;
    fill->fillAmount = 0.0f;
    engine::Text* loading = uikit::Label(world, "Loading", page, {{0.0f, 0.105f}, {1.0f, 0.15f}},
                                         "LOADING...", uikit::theme().smallTextSize, kPaper);
    uikit::Readable(loading, 9.0f);
    auto* cue = canvas->AddComponent<LoadingCue>();
    cue->fill.Reset(fill);
    cue->frontLeg.Reset(frontLeg);
    cue->backLeg.Reset(backLeg);
    world.CreateObject("LoadingScreen")->AddComponent<LoadingScreen>();
}
