// The placing banner over the end-of-race photo: it goes to the first of its places that covers
// no walker's character, measured against where the walkers land on the screen, and it hides
// while the end screen is hidden.
#include <gtest/gtest.h>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/race/EndBanner.h"
#include "game/race/EndPhotoNotes.h"
#include "game/uikit/UiKit.h"
#include "game/walker/DWalker.h"

namespace {

TEST(EndBannerTest, ChoosesTheFirstSlotThatCoversNoWalkerElseTheLeastCovered) {
    const std::vector<engine::Rect> slots = {
        {0, 400, 360, 100}, {0, 200, 360, 100}, {0, 300, 360, 100}};
    struct Case {
        const char* what;
        std::vector<engine::Rect> walkers;
        int want;
    };
    const Case cases[] = {
        {"nobody in the photo", {}, 0},
        {"one walker in the first slot", {{100, 420, 80, 60}}, 1},
        {"touching the first slot's edge only", {{100, 500, 80, 60}}, 0},
        {"walkers in the first two", {{100, 420, 80, 60}, {200, 220, 50, 50}}, 2},
        {"everywhere: the least covered, the first of equals",
         {{0, 200, 360, 400}, {0, 250, 10, 10}},
         0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EndBanner::ChooseSlot(slots, c.walkers), c.want) << c.what;
}

class EndBannerSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Screen::SetSize(360, 640);
        world.AddSystem(&ui);
        engine::World::BuildScope scope(world);
        engine::GameObject* rig = world.CreateObject("Camera");
        rig->transform().SetPosition({0, 0, -10});
        camera = rig->AddComponent<engine::Camera>();
        engine::GameObject* canvas = uikit::MakeCanvas(world, "Canvas");
        label = uikit::Label(world, "Placement", &canvas->transform(), {{0.1f, 0.7f}, {0.9f, 0.7f}},
                             "#1 PLACE", 64.0f, glm::vec4(1.0f));
        banner = label->gameObject().AddComponent<EndBanner>();
        banner->camera.Reset(camera);
        hud = world.CreateObject("ShowUIButton");
        hud->SetActive(false);
        banner->hiddenWhile.Reset(hud);
    }
    // A walker's character: a 1.2 x 0.8 body at `at`.
    engine::GameObject* Walker(glm::vec3 at) {
        engine::GameObject* body = world.CreateObject("MainBody");
        body->transform().SetPosition(at);
        body->AddComponent<engine::MeshFilter>()->mesh = engine::Mesh::Box({1.2f, 0.8f, 0.8f});
        body->AddComponent<engine::MeshRenderer>();
        banner->walkers.emplace_back(body);
        return body;
    }
    // Whether the banner, as drawn on the screen, overlaps any walker's character.
    bool Covers() const {
        engine::Rect own;
        EXPECT_TRUE(banner->Footprint(&own));
        for (const auto& w : banner->walkers) {
            engine::Rect r;
            if (EndBanner::ScreenBounds(*camera, *w, &r) && own.Overlaps(r)) return true;
        }
        return false;
    }
    void Frames(int n) { runner.Advance(n, 1.0 / 60.0); }

    engine::World world;
    engine::FrameRunner runner{world};
    engine::UiSystem ui;
    engine::Camera* camera = nullptr;
    engine::Text* label = nullptr;
    EndBanner* banner = nullptr;
    engine::GameObject* hud = nullptr;
};

TEST_F(EndBannerSceneTest, TheBannerMovesOffTheWalkersItWouldCover) {
    // Where the first slot is in the world at the walkers' depth: straight ahead, a little up.
    const glm::vec3 high = camera->ScreenToWorldPoint({180.0f, 640.0f * 0.72f, 10.0f});
    engine::GameObject* first = Walker(high);
    Frames(2);
    EXPECT_EQ(banner->slot(), 1);
    EXPECT_FALSE(Covers());
    // A second walker where the second slot is: the third is free.
    Walker(camera->ScreenToWorldPoint({180.0f, 640.0f * 0.45f, 10.0f}));
    Frames(2);
    EXPECT_EQ(banner->slot(), 2);
    EXPECT_FALSE(Covers());
    // The first walker vanishes (it fell off): its slot is free again.
    first->GetComponent<engine::MeshRenderer>()->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(banner->slot(), 0);
    EXPECT_FALSE(Covers());
}

// Walkers across the middle of the photo at every slot's height: the banner stands at a side,
// clear of them, and comes back to the middle once the middle is free.
TEST_F(EndBannerSceneTest, WithTheMiddleTakenAtEveryHeightTheBannerGoesToASide) {
    for (const float y : {0.72f, 0.59f, 0.47f})
        Walker(camera->ScreenToWorldPoint({180.0f, 640.0f * y, 10.0f}));
    Frames(2);
    EXPECT_NE(banner->side(), 0);
    EXPECT_FALSE(Covers());
    engine::Rect drawn;
    ASSERT_TRUE(banner->Footprint(&drawn));
    EXPECT_GE(drawn.x, 0.0f);
    EXPECT_LE(drawn.x + drawn.width, 360.0f);
    for (const auto& w : banner->walkers)
        w->GetComponent<engine::MeshRenderer>()->SetEnabled(false);
    Frames(2);
    EXPECT_EQ(banner->side(), 0);
    EXPECT_EQ(banner->slot(), 0);
}

TEST_F(EndBannerSceneTest, ItHidesWhileTheEndScreenIsHiddenAndComesBackWithIt) {
    Frames(1);
    EXPECT_FALSE(banner->hidden());
    hud->SetActive(true);
    Frames(1);
    EXPECT_TRUE(banner->hidden());
    EXPECT_EQ(label->transform().localScale(), glm::vec3(0.0f));
    EXPECT_TRUE(label->enabled());  // the placing stays as the race left it
    hud->SetActive(false);
    Frames(1);
    EXPECT_EQ(label->transform().localScale(), glm::vec3(1.0f));
}

}  // namespace

namespace {

// After a lost race the photo says who won, by the winner's colour, and by how many metres.
TEST(EndPhotoNotesTest, TheYouTagKeepsOffTheBannerAndItsLine) {
    const engine::Rect banner{60, 400, 240, 80}, line{80, 360, 200, 30};
    const engine::Rect clearAbove{150, 500, 70, 25}, onLine{150, 370, 70, 25},
        clearBelow{150, 300, 70, 25}, onBanner{150, 420, 70, 25};
    struct Case {
        const char* what;
        std::optional<engine::Rect> over, under;
        int want;
    };
    const Case cases[] = {
        {"over the body is clear", clearAbove, clearBelow, 0},
        {"over the body it would sit on the winner's line", onLine, clearBelow, 1},
        {"over the body is off the photo", std::nullopt, clearBelow, 1},
        {"both places cover text: it hides", onLine, onBanner, -1},
        {"off the photo both ways", std::nullopt, std::nullopt, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EndPhotoNotes::ChoosePlace(c.over, c.under, {banner, line}), c.want) << c.what;
}

TEST(EndPhotoNotesTest, TheWinnerLineNamesTheColourAndTheGapInWholeMetres) {
    engine::World world;
    engine::World::BuildScope scope(world);
    struct Case {
        const char* material;  // nullptr: the body has no material
        float ahead;
        const char* want;
    };
    const Case cases[] = {
        {"bot red", 6.4f, "RED WON, 6 M AHEAD"},   {"bot purple", 12.5f, "PURPLE WON, 13 M AHEAD"},
        {"bot blue", 0.2f, "BLUE WON, 1 M AHEAD"},  // a photo finish still reads as a metre
        {"grey", 3.0f, "GREY WON, 3 M AHEAD"},     {nullptr, 2.0f, "A RIVAL WON, 2 M AHEAD"},
    };
    for (const Case& c : cases) {
        engine::GameObject* body = world.CreateObject("MainBody");
        auto* look = body->AddComponent<engine::MeshRenderer>();
        if (c.material)
            look->material = std::make_shared<engine::Material>(c.material, glm::vec4(1.0f));
        auto* walker = world.CreateObject("Bot")->AddComponent<DWalker>();
        walker->mainBody.Reset(&body->transform());
        EXPECT_EQ(EndPhotoNotes::WinnerLine(*walker, c.ahead), c.want);
    }
}

}  // namespace
