// The player's walker stays in sight: a course piece that stands between the main camera and the
// walker fades, so the walker's own pixels show through it. Drawn in a real window with software
// GL, through desktop GL and through OpenGL ES; the test runs itself on a virtual display when it
// has none.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameCapture.h"
#include "engine/render/Gpu.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OcclusionFade.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"
#include "engine/time/Time.h"
#include "engine/ui/Font.h"
#include "engine/window/Window.h"
#include "game/content/ContentLoader.h"
#include "game/data/LegSkin.h"
#include "game/level/HeadlessRace.h"
#include "game/race/GameState.h"
#include "game/race/LevelManager.h"
#include "game/race/RotatingMill.h"
#include "game/shop/SkinIcons.h"
#include "game/walker/DWalker.h"
#include "tests/render/run_command.h"
#include "tests/render/virtual_display.h"

namespace {

std::shared_ptr<const GameContent> Content() {
    static const auto content =
        std::make_shared<const GameContent>(LoadGameContent(ContentFolder()));
    return content;
}

int SceneOf(const std::string& name) {
    const std::vector<LevelContent>& levels = Content()->levels;
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i].name == name) return static_cast<int>(i) + 1;
    return 0;
}

// The largest difference of the three colour channels of one pixel in two pictures.
int Difference(const engine::RgbaImage& a, const engine::RgbaImage& b, std::size_t pixel) {
    int d = 0;
    for (int c = 0; c < 3; ++c)
        d = std::max(d, std::abs(int(a.pixels[pixel * 4 + c]) - int(b.pixels[pixel * 4 + c])));
    return d;
}

struct ViewCase {
    const char* level;
    bool gles;
};
void PrintTo(const ViewCase& c, std::ostream* os) {
    *os << c.level << (c.gles ? " through OpenGL ES" : " through desktop GL");
}

class PlayerViewTest : public ::testing::TestWithParam<ViewCase> {};

// Mill Race mid-race: the course's hindering mill sweeps a blade across the view of the player's
// walker. At a moment the blade has covered it for a while, four pictures of the same moment:
// as the game draws it, with the blade forced solid (as the game drew it before pieces faded),
// without the blade and without blade and walker. The walker's pixels are where the last two
// differ; those the solid blade covers must show the walker through the faded blade, at least at
// half its strength.
TEST_P(PlayerViewTest, APieceBetweenTheCameraAndThePlayersWalkerFadesSoTheWalkerShows) {
    DRAW_ON_A_DISPLAY();
    const ViewCase c = GetParam();
    const int scene = SceneOf(c.level);
    ASSERT_GT(scene, 0) << "no level " << c.level;

    engine::WindowOptions wo;
    wo.preferGles = c.gles;
    wo.vsync = false;
    std::string why;
    auto window = engine::Window::Open(wo, &why);
    ASSERT_TRUE(window) << why;
    HeadlessRaceOptions o;
    o.level = scene;
    o.playerStroke = Content()->legs.records.at(0).worldPositions;
    o.bots = false;
    o.seed = 7;
    HeadlessRace race(Content(), o);
    const glm::ivec2 size = window->drawableSize();
    engine::Screen::SetSize(size.x, size.y);
    engine::World& world = race.world();
    // Shadows change with what is switched off below; the fade is about what hides the walker.
    for (engine::Light* light : world.FindObjectsOfType<engine::Light>())
        light->shadows = false;

    auto* fade = world.FindObjectOfType<engine::OcclusionFade>();
    ASSERT_TRUE(fade) << "the level keeps nothing out of the player's view";

    // Race until a blade has hidden the walker long enough to have faded all the way.
    // Race until the walker comes near a mill: a turn of that mill about its axis puts a blade
    // across the line from the camera to the middle of the walker's body. There the game's time
    // stands still with the mill so turned, while the real clock runs the fade.
    auto acrossTheBody = [&](const engine::MeshRenderer& b) {
        const engine::Camera* camera = engine::Camera::main();
        const DWalker* walker = race.level()->player1.Get();
        const auto* filter = b.gameObject().GetComponent<engine::MeshFilter>();
        if (!camera || !walker || !walker->mainBody || !filter || !filter->mesh) return false;
        const glm::mat4 toLocal = b.transform().worldToLocalMatrix();
        const glm::vec3 eye = toLocal * glm::vec4(camera->transform().position(), 1.0f);
        const glm::vec3 body = toLocal * glm::vec4(walker->mainBody->position(), 1.0f);
        return engine::OcclusionFade::SegmentCrossesBox(eye, body, filter->mesh->boundsMin(),
                                                        filter->mesh->boundsMax());
    };
    std::vector<engine::MeshRenderer*> hiding;
    for (int frame = 0; frame < 60 * 60 && hiding.empty() && !race.Done(); ++frame) {
        race.StepFrame();
        if (!race.level() || race.level()->gameState != GameState::Playing) continue;
        for (RotatingMill* mill : world.FindObjectsOfType<RotatingMill>()) {
            if (glm::length(mill->EulerAngleVelocity) < 1e-3f) continue;
            engine::Transform& hub = mill->transform();
            const glm::quat was = hub.rotation();
            const glm::vec3 axis = glm::normalize(mill->EulerAngleVelocity);
            std::vector<engine::MeshRenderer*> parts;
            mill->gameObject().GetComponentsInChildren<engine::MeshRenderer>(parts);
            for (int degrees = 0; degrees < 360 && hiding.empty(); degrees += 5) {
                hub.SetRotation(was * glm::angleAxis(glm::radians(float(degrees)), axis));
                for (engine::MeshRenderer* part : parts)
                    if (acrossTheBody(*part)) hiding.push_back(part);
            }
            if (!hiding.empty()) break;
            hub.SetRotation(was);
        }
    }
    ASSERT_FALSE(hiding.empty()) << "the walker never came near a mill";
    engine::Time::SetTimeScale(0.0f);
    for (int frame = 0; frame < 30; ++frame)
        race.StepFrame();
    for (engine::MeshRenderer* b : hiding) {
        EXPECT_TRUE(fade->Hides(*b)) << b->gameObject().name();
        EXPECT_NEAR(b->opacity, fade->fadedOpacity, 1e-3f) << b->gameObject().name();
    }

    engine::Renderer renderer;
    auto shot = [&] {
        renderer.Render();
        std::optional<engine::RgbaImage> image = engine::CaptureWholeScreen();
        return image ? *image : engine::RgbaImage();
    };
    const engine::RgbaImage faded = shot();
    for (engine::MeshRenderer* b : hiding)
        b->opacity = 1.0f;
    const engine::RgbaImage solid = shot();
    for (engine::MeshRenderer* b : hiding)
        b->SetEnabled(false);
    const engine::RgbaImage clear = shot();
    std::vector<engine::MeshRenderer*> walker;
    race.level()->player1->gameObject().GetComponentsInChildren<engine::MeshRenderer>(walker);
    for (engine::MeshRenderer* r : walker)
        r->SetEnabled(false);
    const engine::RgbaImage empty = shot();
    engine::Time::SetTimeScale(1.0f);
    ASSERT_GT(faded.width, 0);
    // INKSTRIDE_VIEW_SHOTS=FOLDER keeps the four pictures to look at.
    if (const char* dir = std::getenv("INKSTRIDE_VIEW_SHOTS")) {
        std::string e;
        engine::WritePngFile(std::string(dir) + "/faded.png", faded, &e);
        engine::WritePngFile(std::string(dir) + "/solid.png", solid, &e);
        engine::WritePngFile(std::string(dir) + "/clear.png", clear, &e);
        engine::WritePngFile(std::string(dir) + "/empty.png", empty, &e);
    }
    ASSERT_EQ(empty.pixels.size(), faded.pixels.size());

    int walkerPixels = 0, hidden = 0, showing = 0;
    const std::size_t n = static_cast<std::size_t>(faded.width) * faded.height;
    for (std::size_t i = 0; i < n; ++i) {
        if (Difference(clear, empty, i) <= 24) continue;
        ++walkerPixels;
        const int cover = Difference(solid, clear, i);
        if (cover <= 24) continue;
        ++hidden;
        if (Difference(faded, clear, i) * 2 <= cover) ++showing;
    }
    std::printf("walker pixels %d, covered by the solid blade %d, showing through it %d\n",
                walkerPixels, hidden, showing);
    ASSERT_GT(walkerPixels, 200) << "the walker is not on the screen";
    // The moment is real: the solid blade covers a good patch of the walker.
    ASSERT_GE(hidden, 200) << hidden << " of " << walkerPixels << " covered";
    EXPECT_GE(showing * 10, hidden * 9)
        << showing << " of the " << hidden << " covered walker pixels show through";
}

// A small world of unlit colours over black for the see-through pass, so every pixel is the
// blend itself, and the colour drawn at a world point.
struct FlatScene {
    engine::World world;
    engine::Camera* camera = nullptr;
    FlatScene() {
        camera = world.CreateObject("Camera")->AddComponent<engine::Camera>();
        camera->clearFlags = engine::Camera::ClearFlags::SolidColor;
        camera->backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
    }
    void Add(const char* name, std::shared_ptr<engine::Mesh> mesh, glm::vec3 at, glm::vec4 color,
             float opacity) {
        engine::GameObject* o = world.CreateObject(name);
        o->transform().SetPosition(at);
        o->AddComponent<engine::MeshFilter>()->mesh = std::move(mesh);
        auto* r = o->AddComponent<engine::MeshRenderer>();
        r->material = std::make_shared<engine::Material>(name, color);
        r->material->unlit = true;
        r->opacity = opacity;
    }
    glm::ivec3 At(const engine::RgbaImage& image, glm::vec3 point) const {
        const glm::vec3 p = camera->WorldToScreenPoint(point);
        const int x = static_cast<int>(p.x), y = image.height - 1 - static_cast<int>(p.y);
        const std::uint8_t* px =
            image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
        return glm::ivec3(px[0], px[1], px[2]);
    }
};

struct Want {
    const char* what;
    glm::vec3 point;
    glm::ivec3 color;
};
void ExpectColours(const FlatScene& scene, const engine::RgbaImage& image,
                   std::initializer_list<Want> wants) {
    for (const Want& w : wants) {
        const glm::ivec3 got = scene.At(image, w.point);
        const glm::ivec3 d = glm::abs(got - w.color);
        EXPECT_LE(std::max({d.x, d.y, d.z}), 4)
            << w.what << ": (" << got.x << ", " << got.y << ", " << got.z << ")";
    }
}

// Opens the window the flat scenes draw into; false (with the test failed) when it cannot.
std::unique_ptr<engine::Window> FlatWindow() {
    engine::WindowOptions wo;
    wo.vsync = false;
    std::string why;
    auto window = engine::Window::Open(wo, &why);
    EXPECT_TRUE(window) << why;
    if (window) {
        const glm::ivec2 size = window->drawableSize();
        engine::Screen::SetSize(size.x, size.y);
    }
    return window;
}

// The renderer's see-through pass on its own. Two see-through quads, the nearer made first, blend
// farthest first; a box at half opacity shows as one pane (its back faces, behind its front ones,
// do not add to it).
TEST(SeeThroughTest, SeeThroughMeshesBlendFarthestFirstAndShowOnlyTheirNearestSurface) {
    DRAW_ON_A_DISPLAY();
    auto window = FlatWindow();
    ASSERT_TRUE(window);
    FlatScene scene;
    scene.Add("near blue", engine::Mesh::Quad({2.0f, 2.0f}), {-1.2f, 0.0f, 6.0f}, {0, 0, 1, 1},
              0.5f);
    scene.Add("far red", engine::Mesh::Quad({2.0f, 2.0f}), {-1.2f, 0.0f, 8.0f}, {1, 0, 0, 0.5f},
              1.0f);
    scene.Add("green box", engine::Mesh::Box({1.5f, 1.5f, 1.5f}), {1.2f, 0.0f, 7.0f}, {0, 1, 0, 1},
              0.5f);

    engine::Renderer renderer;
    renderer.Render();
    const std::optional<engine::RgbaImage> image = engine::CaptureWholeScreen();
    ASSERT_TRUE(image);
    EXPECT_EQ(renderer.lastFrame().transparent, 3);
    ExpectColours(scene, *image,
                  {
                      // Red at half over black, then blue at half over that.
                      {"the quads", {-1.2f, 0.0f, 6.0f}, {64, 0, 128}},
                      {"the box", {1.2f, 0.0f, 7.0f}, {0, 128, 0}},
                  });
}

// Meshes wholly outside the camera's view are left out of the frame; one reaching into it, if
// only by its outline, is drawn. The view is 60 degrees tall on a 540 x 960 window, so at depth 7
// it reaches 2.27 to either side (2.29 at 7.05).
TEST(ViewCullingTest, OnlyMeshesThatReachIntoTheViewAreDrawn) {
    DRAW_ON_A_DISPLAY();
    auto window = FlatWindow();
    ASSERT_TRUE(window);
    struct Case {
        const char* what;
        glm::vec3 at;
        glm::vec3 size;
        float outline;
        bool drawn;
    };
    const Case cases[] = {
        {"in the middle", {0.0f, 0.0f, 7.0f}, glm::vec3(1.0f), 0.0f, true},
        {"behind the camera", {0.0f, 0.0f, -5.0f}, glm::vec3(1.0f), 0.0f, false},
        {"far to the right", {40.0f, 0.0f, 7.0f}, glm::vec3(1.0f), 0.0f, false},
        {"far above", {0.0f, 30.0f, 7.0f}, glm::vec3(1.0f), 0.0f, false},
        {"across the left edge", {-3.5f, 0.0f, 7.0f}, {4.0f, 1.0f, 1.0f}, 0.0f, true},
        {"just outside the right edge", {2.85f, 0.0f, 7.0f}, {1.0f, 1.0f, 0.1f}, 0.0f, false},
        {"just outside, its outline in", {2.85f, 0.0f, 7.0f}, {1.0f, 1.0f, 0.1f}, 0.1f, true},
    };
    for (const Case& c : cases) {
        FlatScene scene;
        scene.Add(c.what, engine::Mesh::Box(c.size), c.at, {0, 1, 0, 1}, 1.0f);
        scene.world.FindObjectsOfType<engine::MeshRenderer>().front()->outlineWidth = c.outline;
        engine::Renderer renderer;
        renderer.Render();
        EXPECT_EQ(renderer.lastFrame().meshes, c.drawn ? 1 : 0) << c.what;
        EXPECT_EQ(renderer.lastFrame().culled, c.drawn ? 0 : 1) << c.what;
    }
    // What is drawn still shows: the box in the middle is green on the screen.
    FlatScene scene;
    scene.Add("green box", engine::Mesh::Box(glm::vec3(1.0f)), {0.0f, 0.0f, 7.0f}, {0, 1, 0, 1},
              1.0f);
    scene.Add("far box", engine::Mesh::Box(glm::vec3(1.0f)), {40.0f, 0.0f, 7.0f}, {1, 0, 0, 1},
              1.0f);
    engine::Renderer renderer;
    renderer.Render();
    const std::optional<engine::RgbaImage> image = engine::CaptureWholeScreen();
    ASSERT_TRUE(image);
    ExpectColours(scene, *image, {{"the box in view", {0.0f, 0.0f, 6.5f}, {0, 255, 0}}});
}

// The line round a mesh is ink on a light material and a pale sheen on one too dark for ink to
// show (the default legs).
TEST(OutlineTest, ALightMeshGetsAnInkLineAndADarkOneAPaleLine) {
    DRAW_ON_A_DISPLAY();
    auto window = FlatWindow();
    ASSERT_TRUE(window);
    for (const glm::vec4 body :
         {glm::vec4(0.95f, 0.93f, 0.88f, 1), glm::vec4(0.1f, 0.1f, 0.14f, 1)}) {
        FlatScene scene;
        scene.camera->backgroundColor = {0.35f, 0.35f, 0.35f, 1.0f};
        scene.Add("box", engine::Mesh::Box(glm::vec3(1.0f)), {0.0f, 0.0f, 7.0f}, body, 1.0f);
        scene.world.FindObjectsOfType<engine::MeshRenderer>().front()->outlineWidth = 0.2f;
        engine::Renderer renderer;
        renderer.Render();
        const std::optional<engine::RgbaImage> image = engine::CaptureWholeScreen();
        ASSERT_TRUE(image);
        // Beside the box, on the line (its right side grown 0.2 out), over the grey behind.
        const glm::ivec3 line = scene.At(*image, {0.7f, 0.0f, 7.0f});
        const int sum = line.x + line.y + line.z;
        if (body.r > 0.5f)
            EXPECT_LT(sum, 3 * 60) << "no ink line round a light box: " << sum;
        else
            EXPECT_GT(sum, 3 * 110) << "no pale line round a dark box: " << sum;
    }
}

// The shadow map draws a mesh's plainer shadow shape where it has one. A lit wall behind a
// square caster, the sun coming in at a slant so the shadow falls beside the caster: with a small
// shadow shape in the square's middle, a point of the wall in the square's shadow but outside the
// small one's is lit, and the small one's shadow is still cast.
TEST(ShadowShapeTest, TheShadowMapDrawsAMeshsShadowShapeInsteadOfTheMesh) {
    DRAW_ON_A_DISPLAY();
    auto window = FlatWindow();
    ASSERT_TRUE(window);
    engine::RenderSettings::Reset();
    auto shot = [](bool plainer) {
        FlatScene scene;
        scene.Add("wall", engine::Mesh::Box({12.0f, 12.0f, 0.2f}), {0.0f, 0.0f, 10.0f},
                  {1, 1, 1, 1}, 1.0f);
        std::shared_ptr<engine::Mesh> square = engine::Mesh::Box({1.6f, 1.6f, 0.2f});
        if (plainer) square->shadowShape = engine::Mesh::Box({0.4f, 0.4f, 0.2f});
        scene.Add("caster", square, {0.0f, 0.0f, 6.0f}, {1, 0, 0, 1}, 1.0f);
        for (auto* r : scene.world.FindObjectsOfType<engine::MeshRenderer>()) {
            r->material->unlit = false;
            r->castShadows = r->gameObject().name() == "caster";
        }
        auto* light = scene.world.CreateObject("Sun")->AddComponent<engine::Light>();
        // Travelling along +z and half as much along +x: the shadow lands 2 to the right of
        // the caster on the wall, 4 behind it.
        light->transform().SetEulerAngles({0.0f, glm::degrees(std::atan(0.5f)), 0.0f});
        light->shadows = true;
        light->shadowDistance = 10.0f;
        light->shadowRadius = 6.0f;
        engine::Renderer renderer;
        renderer.Render();
        EXPECT_EQ(renderer.lastFrame().shadowCasters, 1);
        std::optional<engine::RgbaImage> image = engine::CaptureWholeScreen();
        std::array<int, 3> lit{};
        if (!image) return lit;
        // Brightness of the wall: out of every shadow, in the square's shadow outside the small
        // shape's, and in the small shape's.
        const glm::vec3 points[3] = {
            {-2.0f, -1.5f, 9.85f}, {1.45f, 0.0f, 9.85f}, {2.0f, 0.0f, 9.85f}};
        for (int i = 0; i < 3; ++i) {
            const glm::ivec3 c = scene.At(*image, points[i]);
            lit[static_cast<std::size_t>(i)] = c.x + c.y + c.z;
        }
        return lit;
    };
    const std::array<int, 3> whole = shot(false), plainer = shot(true);
    ASSERT_GT(whole[0], 300) << "the wall is not lit";
    EXPECT_LT(whole[1] * 10, whole[0] * 8) << "the square casts no shadow";
    EXPECT_GT(plainer[1] * 10, plainer[0] * 9) << "the square's own shape was drawn";
    EXPECT_LT(plainer[2] * 10, plainer[0] * 8) << "the shadow shape casts no shadow";
    engine::RenderSettings::Reset();
}

// The sky follows the view: the horizon's colour and the hills along it stay on the true
// horizon whichever way the camera pitches, the top of a view looking up is the sky's own
// colour, and fog blends a far box into the fog colour while a near one keeps its own.
TEST(SkyTest, TheHorizonAndItsHillsFollowTheViewAndFogHazesWhatIsFar) {
    DRAW_ON_A_DISPLAY();
    auto window = FlatWindow();
    ASSERT_TRUE(window);
    engine::RenderSettings::Reset();
    engine::RenderSettings::skyColor() = {0.0f, 0.0f, 1.0f, 1.0f};
    engine::RenderSettings::skyHorizonColor() = {1.0f, 1.0f, 1.0f, 1.0f};
    engine::RenderSettings::skyNearRidgeColor() = {1.0f, 0.0f, 0.0f, 1.0f};
    engine::RenderSettings::fogColor() = {1.0f, 1.0f, 0.0f, 1.0f};
    engine::RenderSettings::fogRange() = {20.0f, 40.0f};
    FlatScene scene;
    scene.camera->clearFlags = engine::Camera::ClearFlags::Sky;
    scene.Add("near box", engine::Mesh::Box(glm::vec3(1.0f)), {-1.0f, 0.0f, 8.0f}, {0, 1, 0, 1},
              1.0f);
    scene.Add("far box", engine::Mesh::Box(glm::vec3(8.0f)), {12.0f, 0.0f, 60.0f}, {0, 1, 0, 1},
              1.0f);
    auto shotLooking = [&](float pitchDown) {
        scene.camera->transform().SetEulerAngles({pitchDown, 0.0f, 0.0f});
        engine::Renderer renderer;
        renderer.Render();
        std::optional<engine::RgbaImage> image = engine::CaptureWholeScreen();
        return image ? *image : engine::RgbaImage();
    };
    // Straight ahead, a point just below the horizon is in the near hills, red.
    const engine::RgbaImage level = shotLooking(0.0f);
    ASSERT_GT(level.width, 0);
    ExpectColours(scene, level,
                  {
                      {"the hills on the horizon", {-20.0f, -1.0f, 100.0f}, {255, 0, 0}},
                      {"the near box", {-1.0f, 0.0f, 7.5f}, {0, 255, 0}},
                      {"the far box in the fog", {12.0f, 0.0f, 56.0f}, {255, 255, 0}},
                  });
    // Looking up steeply, the whole view is sky and its top the sky's own blue.
    const engine::RgbaImage up = shotLooking(-80.0f);
    ExpectColours(scene, up, {{"overhead", {0.0f, 100.0f, 4.0f}, {0, 0, 255}}});
    // Pitched down, the hills are still on the horizon, now higher up the screen.
    const engine::RgbaImage down = shotLooking(20.0f);
    ExpectColours(scene, down, {{"the hills, pitched", {-20.0f, -1.0f, 100.0f}, {255, 0, 0}}});
    engine::RenderSettings::Reset();
}

// A faded box that keeps its edges: the edges are drawn stronger than its faces, and both let
// what is behind show through.
TEST(SeeThroughTest, AFadedBoxKeepsItsEdgesStrongerThanItsFaces) {
    DRAW_ON_A_DISPLAY();
    auto window = FlatWindow();
    ASSERT_TRUE(window);
    FlatScene scene;
    scene.Add("faded white box", engine::Mesh::Box({2.0f, 2.0f, 0.2f}), {0.0f, 0.0f, 7.0f},
              {1, 1, 1, 1}, 0.25f);
    scene.world.FindObjectsOfType<engine::MeshRenderer>().front()->fadedEdgePixels = 3.0f;
    engine::Renderer renderer;
    renderer.Render();
    const std::optional<engine::RgbaImage> image = engine::CaptureWholeScreen();
    ASSERT_TRUE(image);
    // Over black: the face's grey is its alpha. The edge point sits a pixel inside the box's side.
    const glm::ivec3 face = scene.At(*image, {0.0f, 0.0f, 6.9f});
    const glm::vec3 corner = scene.camera->WorldToScreenPoint({1.0f, 0.0f, 6.9f});
    const glm::vec3 edgeAt =
        scene.camera->ScreenToWorldPoint({corner.x - 1.0f, corner.y, corner.z});
    const glm::ivec3 edge = scene.At(*image, edgeAt);
    EXPECT_LT(face.x, 40) << "the face is clearer than its opacity";
    EXPECT_GT(edge.x, face.x * 3) << "edge " << edge.x << ", face " << face.x;
    EXPECT_LT(edge.x, 128) << "the edge lets half of what is behind through";
}

// Half-clear particles around a faded pane and over one another: the one in front of the pane
// blends over it (it does not cut a hole in it), the one behind shows through it, and of two on
// one sight line the nearer blends over the farther whichever was emitted first.
TEST(SeeThroughTest, ParticlesShowInFrontOfAndBehindAFadedPaneAndOverOneAnother) {
    DRAW_ON_A_DISPLAY();
    auto window = FlatWindow();
    ASSERT_TRUE(window);
    FlatScene scene;
    scene.Add("faded green pane", engine::Mesh::Quad({2.0f, 4.0f}), {1.5f, 0.0f, 7.0f},
              {0, 1, 0, 1}, 0.5f);
    auto* particles = scene.world.CreateObject("Particles")->AddComponent<engine::ParticleSystem>();
    auto fleck = [&](glm::vec3 at, glm::vec4 color) {
        engine::ParticleBurst b;
        b.count = 1;
        b.colorA = b.colorB = color;
        b.speedMin = b.speedMax = 0.0f;
        b.sizeMin = b.sizeMax = 0.5f;
        b.lifeMin = b.lifeMax = 10.0f;
        b.gravity = 0.0f;
        particles->Emit(at, b);
    };
    const glm::vec3 front(1.2f, 0.0f, 6.0f), behind(2.4f, 0.0f, 8.0f);
    const glm::vec3 nearer(-1.0f, 0.5f, 6.0f), farther = nearer * 1.2f;
    fleck(front, {1, 0, 0, 0.5f});
    fleck(behind, {0, 0, 1, 0.5f});
    fleck(nearer, {1, 0, 0, 0.5f});
    fleck(farther, {0, 0, 1, 0.5f});

    engine::Renderer renderer;
    renderer.Render();
    const std::optional<engine::RgbaImage> image = engine::CaptureWholeScreen();
    ASSERT_TRUE(image);
    EXPECT_EQ(renderer.lastFrame().particles, 4);
    ExpectColours(scene, *image,
                  {
                      // Green at half over black, then red at half over that.
                      {"the particle in front of the pane", front, {128, 64, 0}},
                      // Blue at half over black, then the green pane at half over that.
                      {"the particle behind the pane", behind, {0, 128, 64}},
                      {"the particles on one sight line", nearer, {128, 0, 64}},
                  });
}

// A font atlas lives on the GPU alone once drawn; a window opened afterwards (a new GL context)
// gets the same coverage baked again instead of an empty texture.
TEST(FontAtlasTest, AnUploadedAtlasKeepsNoCopyAndIsBakedAgainForTheNextWindow) {
    DRAW_ON_A_DISPLAY();
    auto font = engine::Font::Default();
    if (!font) GTEST_SKIP() << "no font at " << engine::Font::DefaultPath();
    const std::vector<std::uint8_t> coverage = font->CoverageFor(31);
    const engine::Texture2D* texture = nullptr;
    {
        auto window = FlatWindow();
        ASSERT_TRUE(window);
        texture = font->AtlasFor(31).texture.get();
        ASSERT_EQ(texture->pixels(), coverage);
        EXPECT_NE(engine::gpu::TextureName(*texture), 0u);
        EXPECT_TRUE(texture->pixels().empty());
        EXPECT_FALSE(texture->NeedsPixels());
    }
    auto window = FlatWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(texture->NeedsPixels());
    EXPECT_EQ(font->AtlasFor(31).texture.get(), texture);
    EXPECT_EQ(texture->pixels(), coverage);
    EXPECT_NE(engine::gpu::TextureName(*texture), 0u);
    EXPECT_TRUE(texture->pixels().empty());
}

// How much of a skin icon is the skin rather than the studio's backdrop.
double SkinShare(const std::vector<std::uint8_t>& rgba) {
    std::size_t skin = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (std::abs(rgba[i] - 219) + std::abs(rgba[i + 1] - 232) + std::abs(rgba[i + 2] - 245) >
            40)
            ++skin;
    return rgba.empty() ? 0.0 : static_cast<double>(skin) / static_cast<double>(rgba.size() / 4);
}

// The skin icons' studio draws with the programs of the game's own renderer: a renderer that
// comes and goes in between leaves them to the studio. A painted icon lives on the GPU alone and
// is painted again, the same picture, for the next window.
TEST(SkinIconTest, IconsShareTheRenderersProgramsAndArePaintedAgainForTheNextWindow) {
    DRAW_ON_A_DISPLAY();
    SetSkinIconPainter(SkinIconStudio({1.0f, 0.6f, 0.4f}, 48));
    auto skinOf = [](glm::vec4 colour) {
        auto skin = std::make_unique<LegSkin>();
        skin->material = std::make_shared<engine::Material>();
        skin->material->color = colour;
        return skin;
    };
    auto red = skinOf({0.9f, 0.1f, 0.1f, 1.0f}), green = skinOf({0.1f, 0.8f, 0.2f, 1.0f});
    std::vector<std::uint8_t> first;
    {
        auto window = FlatWindow();
        ASSERT_TRUE(window);
        FlatScene scene;
        scene.Add("box", engine::Mesh::Box({1.5f, 1.5f, 1.5f}), {0.0f, 0.0f, 7.0f}, {0, 1, 0, 1},
                  1.0f);
        auto game = std::make_unique<engine::Renderer>();
        game->Render();
        EXPECT_EQ(game->lastFrame().meshes, 1);
        const auto icon = SkinIconOf(*red);
        ASSERT_TRUE(icon);
        first = icon->pixels();
        EXPECT_GT(SkinShare(first), 0.05);
        EXPECT_NE(engine::gpu::TextureName(*icon), 0u);
        EXPECT_TRUE(icon->pixels().empty());
        // The game's renderer goes and another comes; the studio's next picture is drawn as
        // well as the first.
        game.reset();
        engine::Renderer next;
        next.Render();
        EXPECT_EQ(next.lastFrame().meshes, 1);
        const auto second = SkinIconOf(*green);
        ASSERT_TRUE(second);
        EXPECT_GT(SkinShare(second->pixels()), 0.05);
        EXPECT_EQ(SkinIconOf(*red), icon) << "painted once per window";
    }
    {
        auto window = FlatWindow();
        ASSERT_TRUE(window);
        const auto again = SkinIconOf(*red);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->pixels(), first);
    }
    SetSkinIconPainter({});
}

INSTANTIATE_TEST_SUITE_P(Levels, PlayerViewTest,
                         ::testing::Values(ViewCase{"Mill Race", false},
                                           ViewCase{"Mill Race", true}),
                         [](const auto& param) {
                             return std::string(param.param.gles ? "Gles" : "DesktopGl");
                         });

}  // namespace
