// Every window shape keeps the level's screens usable: on portrait phones, landscape monitors and
// square windows every button shown is fully on the screen, every label sits inside it, and the
// drawing board and its hint stay inside the window, and the world fills the course's view: no
// look down from the camera runs off the edge of the land into the empty sky. A winning and a
// losing race are played once headless; at each moment worth a look the canvas is laid out again
// for every window size.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsContent.h"
#include "game/ads/DesktopServiceScreens.h"
#include "game/content/ContentLoader.h"
#include "game/drawing/GuideLineRendererDrawLoop.h"
#include "game/level/HeadlessRace.h"
#include "game/race/LevelManager.h"
#include "tests/game/desktop_race_fixture.h"

namespace {

struct Size {
    int w, h;
};
const Size kSizes[] = {{540, 960},  {1080, 1920}, {360, 640}, {1920, 1080},
                       {1280, 720}, {960, 960},   {540, 1200}};

bool Inside(const engine::Rect& r, const engine::Rect& outer, float slack = 0.5f) {
    return r.x >= outer.x - slack && r.y >= outer.y - slack &&
           r.x + r.width <= outer.x + outer.width + slack &&
           r.y + r.height <= outer.y + outer.height + slack;
}

// The world bounds of everything drawn in the world (course, land, scenery, walkers).
std::vector<std::pair<glm::vec3, glm::vec3>> DrawnBounds(engine::World& world) {
    std::vector<std::pair<glm::vec3, glm::vec3>> out;
    for (const auto& o : world.objects()) {
        if (!o->activeInHierarchy() || o->IsDestroying()) continue;
        const auto* look = o->GetComponent<engine::MeshRenderer>();
        const auto* filter = o->GetComponent<engine::MeshFilter>();
        if (!look || !look->enabled() || !filter || !filter->mesh) continue;
        const glm::vec3 lo = filter->mesh->boundsMin(), hi = filter->mesh->boundsMax();
        const glm::mat4 m = o->transform().localToWorldMatrix();
        glm::vec3 a(std::numeric_limits<float>::max()), b(std::numeric_limits<float>::lowest());
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 c(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
            const glm::vec3 w(m * glm::vec4(c, 1.0f));
            a = glm::min(a, w);
            b = glm::max(b, w);
        }
        out.emplace_back(a, b);
    }
    return out;
}

bool Hits(const engine::Ray& ray, const std::pair<glm::vec3, glm::vec3>& box, float reach) {
    float t0 = 0.0f, t1 = reach;
    for (int k = 0; k < 3; ++k) {
        const float d = ray.direction[k], o = ray.origin[k];
        if (std::abs(d) < 1e-8f) {
            if (o < box.first[k] || o > box.second[k]) return false;
            continue;
        }
        float a = (box.first[k] - o) / d, b = (box.second[k] - o) / d;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

// Every look from the main camera that points down (at least a few degrees below the horizon)
// meets something drawn: the land reaches past the edges of the view. Returns the first look
// that does not, as a point of the screen.
std::optional<glm::vec2> FirstLookIntoTheVoid(engine::World& world) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return glm::vec2(-1.0f);
    const auto bounds = DrawnBounds(world);
    const glm::vec4 r = camera->pixelRect();
    constexpr int kAcross = 32, kUp = 18;
    // Within this reach the field behind the course stretches; beyond, the hills and the haze.
    constexpr float kReach = 150.0f;
    for (int j = 0; j <= kUp; ++j)
        for (int i = 0; i <= kAcross; ++i) {
            const glm::vec2 at(r.x + r.z * static_cast<float>(i) / kAcross,
                               r.y + r.w * static_cast<float>(j) / kUp);
            const engine::Ray ray = camera->ScreenPointToRay(at);
            if (ray.direction.y > -0.07f) continue;
            const bool hit = std::any_of(bounds.begin(), bounds.end(),
                                         [&](const auto& b) { return Hits(ray, b, kReach); });
            if (!hit) return at;
        }
    return std::nullopt;
}

std::string Describe(const engine::Rect& r) {
    return fmt::format("({:.0f}, {:.0f}) {:.0f} x {:.0f}", r.x, r.y, r.width, r.height);
}

class LayoutTest : public DesktopRaceTest {
  protected:
    void SetUp() override {
        DesktopRaceTest::SetUp();
        content = std::make_shared<GameContent>(LoadGameContent(ContentFolder()));
    }
    void TearDown() override {
        engine::Screen::SetSize(540, 960);
        DesktopRaceTest::TearDown();
    }

    std::unique_ptr<HeadlessRace> Race(int level, bool bots, std::vector<glm::vec3> stroke,
                                       std::optional<LevelContent> course = std::nullopt) {
        HeadlessRaceOptions options;
        options.level = level;
        options.levelOverride = std::move(course);
        options.bots = bots;
        options.playerStroke = std::move(stroke);
        auto race = std::make_unique<HeadlessRace>(content, options);
        BuildAdManagerObject(race->world());
        BuildDesktopServiceScreens(race->world(), adverts, consent);
        return race;
    }

    // Lays the canvases out for every window size and checks what is shown.
    void CheckEverySize(engine::World& world, const std::string& moment) {
        for (const Size& s : kSizes) {
            engine::Screen::SetSize(s.w, s.h);
            engine::LayoutCanvases(world);
            const std::string where = fmt::format("{} at {}x{}", moment, s.w, s.h);
            const engine::Rect screen{0.0f, 0.0f, static_cast<float>(s.w), static_cast<float>(s.h)};
            int buttons = 0;
            for (const auto& o : world.objects()) {
                if (!o->activeInHierarchy() || o->IsDestroying()) continue;
                const auto* rt = o->GetComponent<engine::RectTransform>();
                if (!rt) continue;
                const engine::Rect b = rt->ScreenBounds();
                if (const auto* button = o->GetComponent<engine::Button>();
                    button && button->enabled()) {
                    ++buttons;
                    EXPECT_TRUE(Inside(b, screen))
                        << where << ": the button " << o->name() << " at " << Describe(b);
                }
                if (const auto* text = o->GetComponent<engine::Text>();
                    text && text->enabled() && !text->text.empty()) {
                    EXPECT_TRUE(Inside(b, screen))
                        << where << ": the label " << o->name() << " at " << Describe(b);
                }
            }
            if (engine::GameObject* paper = world.Find("DrawingBox");
                paper && paper->activeInHierarchy()) {
                const auto* rt = paper->GetComponent<engine::RectTransform>();
                const engine::Rect board = rt->ScreenBounds();
                EXPECT_TRUE(Inside(board, screen)) << where << ": the board at " << Describe(board);
                // The hint's points, as its line draws them (from its rectangle's corner).
                auto* guide = world.FindObjectOfType<GuideLineRendererDrawLoop>();
                ASSERT_NE(guide, nullptr);
                const auto* hint = guide->gameObject().GetComponent<engine::RectTransform>();
                for (const glm::vec2& p : guide->positions) {
                    const glm::vec2 at = hint->LocalToScreen(hint->rect().min() + p);
                    EXPECT_TRUE(board.Contains(at))
                        << where << ": a hint point at (" << at.x << ", " << at.y
                        << ") is off the board " << Describe(board);
                }
            }
            if (engine::GameObject* counter = world.Find("RaceCoins");
                counter && counter->activeInHierarchy())
                CheckRaceCoinCounter(world, *counter, screen, where);
            if (engine::GameObject* balance = world.Find("CoinsPanel");
                balance && balance->activeInHierarchy())
                CheckCoinBalance(world, *balance, screen, where);
            if (const auto gap = FirstLookIntoTheVoid(world))
                ADD_FAILURE() << where << ": the world ends in view at (" << gap->x << ", "
                              << gap->y << ")";
            shownButtons.push_back(buttons);
        }
    }

    // The race's coin counter sits in the upper right corner of the window, where a player
    // looks for the coins during a race, and covers nothing else shown: no button and none of
    // the race's own pieces (the level numbers and the progress bars).
    static void CheckRaceCoinCounter(engine::World& world, engine::GameObject& counter,
                                     const engine::Rect& screen, const std::string& where) {
        const engine::Rect plate = counter.GetComponent<engine::RectTransform>()->ScreenBounds();
        engine::GameObject* icon = world.Find("RaceCoinsIcon");
        ASSERT_NE(icon, nullptr);
        const engine::Rect coin = icon->GetComponent<engine::RectTransform>()->ScreenBounds();
        EXPECT_TRUE(Inside(plate, screen)) << where << ": the coin counter at " << Describe(plate);
        EXPECT_GE(coin.x, screen.width * 0.75f)
            << where << ": the counter's coin is not in the right quarter, " << Describe(coin);
        EXPECT_GE(plate.y, screen.height * 0.75f)
            << where << ": the coin counter is not in the top quarter, " << Describe(plate);
        engine::GameObject* race = world.Find("IngamePanel");
        ASSERT_NE(race, nullptr);
        for (const auto& o : world.objects()) {
            if (!o->activeInHierarchy() || o->IsDestroying() || o.get() == &counter) continue;
            if (o->transform().IsChildOf(&counter.transform())) continue;
            const auto* rt = o->GetComponent<engine::RectTransform>();
            if (!rt) continue;
            const auto* button = o->GetComponent<engine::Button>();
            const bool racePiece = o->transform().parent() == &race->transform();
            if (!racePiece && !(button && button->enabled())) continue;
            EXPECT_FALSE(plate.Overlaps(rt->ScreenBounds()))
                << where << ": the coin counter " << Describe(plate) << " covers " << o->name()
                << " at " << Describe(rt->ScreenBounds());
        }
    }

    // Between races the coin balance sits in the upper right corner, its coin over UPGRADES
    // (where the menu bar shows it), and covers no button.
    static void CheckCoinBalance(engine::World& world, engine::GameObject& balance,
                                 const engine::Rect& screen, const std::string& where) {
        const engine::Rect plate = balance.GetComponent<engine::RectTransform>()->ScreenBounds();
        engine::GameObject* icon = world.Find("CoinsIcon");
        ASSERT_NE(icon, nullptr);
        const engine::Rect coin = icon->GetComponent<engine::RectTransform>()->ScreenBounds();
        EXPECT_TRUE(Inside(plate, screen)) << where << ": the coin balance at " << Describe(plate);
        EXPECT_GE(plate.y, screen.height * 0.85f)
            << where << ": the coin balance is not along the top, " << Describe(plate);
        if (engine::GameObject* upgrades = world.Find("UpgradesButton");
            upgrades && upgrades->activeInHierarchy()) {
            const engine::Rect u = upgrades->GetComponent<engine::RectTransform>()->ScreenBounds();
            const float x = coin.center().x;
            EXPECT_TRUE(x >= u.x && x <= u.x + u.width && plate.y >= u.y + u.height - 0.5f)
                << where << ": the balance's coin " << Describe(coin) << " is not over UPGRADES "
                << Describe(u);
        }
        for (const auto& o : world.objects()) {
            if (!o->activeInHierarchy() || o->IsDestroying()) continue;
            const auto* button = o->GetComponent<engine::Button>();
            if (!button || !button->enabled()) continue;
            const engine::Rect b = o->GetComponent<engine::RectTransform>()->ScreenBounds();
            EXPECT_FALSE(plate.Overlaps(b)) << where << ": the coin balance " << Describe(plate)
                                            << " covers " << o->name() << " at " << Describe(b);
        }
    }

    std::shared_ptr<GameContent> content;
    std::vector<int> shownButtons;
};

TEST_F(LayoutTest, TheWinnersScreensFitEveryWindowShape) {
    ASSERT_FALSE(content->legs.records.empty());
    auto race = Race(1, false, content->legs.records[0].worldPositions);
    engine::World& world = race->world();
    race->StepFrame();
    CheckEverySize(world, "before the race");
    ASSERT_TRUE(StepUntil(
        *race, [&] { return race->level() && race->level()->gameState == GameState::Playing; },
        60 * 30));
    engine::GameObject* counter = world.Find("RaceCoins");
    ASSERT_TRUE(counter && counter->activeInHierarchy()) << "no coin counter in the race";
    CheckEverySize(world, "during the race");
    // In a wide window the desk right of the board names the level while the race runs; a
    // phone has no desk there and shows nothing of it.
    for (const Size& s : {Size{1920, 1080}, Size{1280, 720}, Size{540, 960}, Size{360, 640}}) {
        engine::Screen::SetSize(s.w, s.h);
        race->StepFrame();
        engine::LayoutCanvases(world);
        const std::string where = fmt::format("{}x{}", s.w, s.h);
        const bool wide = s.w > s.h;
        for (const char* name : {"DeskLevelNumber", "DeskLevelName"}) {
            engine::GameObject* o = world.Find(name);
            ASSERT_NE(o, nullptr) << name;
            const auto* text = o->GetComponent<engine::Text>();
            EXPECT_EQ(text->enabled(), wide) << where << ": " << name;
            if (!wide) continue;
            const engine::Rect r = o->GetComponent<engine::RectTransform>()->ScreenBounds();
            const engine::Rect board =
                world.Find("DrawingBox")->GetComponent<engine::RectTransform>()->ScreenBounds();
            EXPECT_GE(r.x, board.x + board.width) << where << ": " << name << " " << Describe(r);
            EXPECT_LE(r.x + r.width, static_cast<float>(s.w)) << where << ": " << name;
            EXPECT_LE(r.y + r.height, board.y + board.height) << where << ": " << name;
        }
        if (wide) {
            EXPECT_EQ(world.Find("DeskLevelNumber")->GetComponent<engine::Text>()->text, "LEVEL 1");
            EXPECT_EQ(world.Find("DeskLevelName")->GetComponent<engine::Text>()->text,
                      content->levels[0].name);
        }
    }
    engine::Screen::SetSize(540, 960);
    const HeadlessRaceResult result = race->Run();
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.placing, 1);
    ASSERT_TRUE(StepUntil(
        *race,
        [&] {
            engine::GameObject* next = world.Find("NextButton");
            return next && next->activeInHierarchy();
        },
        120));
    shownButtons.clear();
    CheckEverySize(world, "the winner's end screen");
    // NEXT and HIDE at least, at every size.
    for (int n : shownButtons)
        EXPECT_GE(n, 2);
}

TEST_F(LayoutTest, TheLosersEndScreenFitsEveryWindowShape) {
    // Two points a finger's width apart: a stub of a leg that cannot keep up with the two bots.
    auto race = Race(3, true, {{0.0f, -40.0f, 0.0f}, {0.05f, -40.0f, 0.0f}});
    engine::World& world = race->world();
    const HeadlessRaceResult result = race->Run();
    ASSERT_TRUE(result.finished);
    ASSERT_GT(result.placing, 1);
    ASSERT_TRUE(StepUntil(
        *race,
        [&] {
            engine::GameObject* retry = world.Find("RetryButton");
            return retry && retry->activeInHierarchy();
        },
        120));
    CheckEverySize(world, "the loser's end screen");
    for (int n : shownButtons)
        EXPECT_GE(n, 2);
}

TEST_F(LayoutTest, TheLastLevelsMessageFitsEveryWindowShape) {
    // The first course, played as the last scene.
    const int last = static_cast<int>(content->levels.size());
    auto race = Race(last, false, content->legs.records[0].worldPositions, content->levels[0]);
    engine::World& world = race->world();
    const HeadlessRaceResult result = race->Run();
    ASSERT_TRUE(result.finished);
    ASSERT_TRUE(StepUntil(
        *race,
        [&] {
            engine::GameObject* again = world.Find("Level1Button");
            return again && again->activeInHierarchy();
        },
        120));
    CheckEverySize(world, "the last level's end screen");
}

// Every level at its start and with the camera over its finish: wide windows see far to the
// sides, and the land must reach past the edges of what they see.
TEST_F(LayoutTest, EveryLevelsWorldFillsTheViewAtItsStartAndAtItsFinish) {
    for (std::size_t i = 0; i < content->levels.size(); ++i) {
        const LevelContent& level = content->levels[i];
        SCOPED_TRACE(level.file);
        auto race = Race(static_cast<int>(i) + 1, false, content->legs.records[0].worldPositions);
        race->StepFrame();
        engine::World& world = race->world();
        engine::GameObject* rig = world.Find("CameraRig");
        ASSERT_NE(rig, nullptr);
        const glm::vec3 start = rig->transform().position();
        for (const float x : {start.x, level.mapSettings.mapEnd}) {
            rig->transform().SetPosition({x, start.y, start.z});
            for (const Size& s : kSizes) {
                engine::Screen::SetSize(s.w, s.h);
                if (const auto gap = FirstLookIntoTheVoid(world))
                    ADD_FAILURE() << "the camera at x " << x << " in " << s.w << "x" << s.h
                                  << ": the world ends in view at (" << gap->x << ", " << gap->y
                                  << ")";
            }
        }
    }
}

}  // namespace
