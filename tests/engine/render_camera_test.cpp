// Cameras' screen and world conversions, the main camera, lines and trails (headless).
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameCapture.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Screen.h"
#include "engine/render/TrailRenderer.h"

using namespace engine;

namespace {

class CameraTest : public ::testing::Test {
  protected:
    void SetUp() override { Screen::SetSize(540, 960); }
    Camera* MakeCamera(glm::vec3 position, glm::vec3 euler, bool ortho = false) {
        GameObject* o = world.CreateObject("Camera");
        o->transform().SetPosition(position);
        o->transform().SetEulerAngles(euler);
        auto* c = o->AddComponent<Camera>();
        c->orthographic = ortho;
        return c;
    }
    World world;
};

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps, const char* what) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(a, b, eps)))
        << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
        << ", " << b.z << ")";
}

// The drawing board converts (x, y, d) with d = board z - camera z: the point must land on the
// board's plane whatever x and y are, for a perspective and an orthographic camera.
TEST_F(CameraTest, DepthIsDistanceAlongTheForwardAxis) {
    for (bool ortho : {false, true}) {
        Camera* cam = MakeCamera({1.0f, 2.0f, -10.0f}, {0, 0, 0}, ortho);
        const float boardZ = 3.0f;
        const float d = boardZ - cam->transform().position().z;
        for (glm::vec2 s :
             {glm::vec2(270, 480), glm::vec2(0, 0), glm::vec2(540, 960), glm::vec2(13, 901)}) {
            const glm::vec3 w = cam->ScreenToWorldPoint({s, d});
            EXPECT_NEAR(w.z, boardZ, 1e-4f) << "ortho " << ortho << " at " << s.x << "," << s.y;
        }
        ExpectNear(cam->ScreenToWorldPoint({270, 480, d}), {1.0f, 2.0f, boardZ}, 1e-4f, "centre");
        cam->gameObject().SetActive(false);
    }
}

TEST_F(CameraTest, PerspectiveSpreadFollowsFieldOfViewAndAspect) {
    Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
    cam->fieldOfView = 60.0f;
    const float halfHeight = 10.0f * std::tan(glm::radians(30.0f));
    ExpectNear(cam->ScreenToWorldPoint({270, 960, 10}), {0, halfHeight, 0}, 1e-3f, "top middle");
    ExpectNear(cam->ScreenToWorldPoint({540, 480, 10}), {halfHeight * 540.0f / 960.0f, 0, 0}, 1e-3f,
               "right middle");
    // Screen x grows to the right and y upwards: world +x is right, +y is up.
    EXPECT_LT(cam->ScreenToWorldPoint({0, 0, 10}).x, 0.0f);
    EXPECT_LT(cam->ScreenToWorldPoint({0, 0, 10}).y, 0.0f);
}

TEST_F(CameraTest, TurnedCameraConvertsBothWays) {
    struct Case {
        glm::vec3 position, euler;
        bool ortho;
    } cases[] = {
        {{0, 5, -10}, {30, 0, 0}, false},
        {{3, 1, 2}, {0, 90, 0}, false},
        {{-4, 2, 7}, {10, -120, 5}, false},
        {{0, 10, 0}, {90, 0, 0}, true},
    };
    for (const Case& c : cases) {
        Camera* cam = MakeCamera(c.position, c.euler, c.ortho);
        // The screen's middle at depth d is d along the camera's forward axis.
        ExpectNear(cam->ScreenToWorldPoint({270, 480, 6}),
                   c.position + cam->transform().forward() * 6.0f, 1e-3f, "middle");
        for (glm::vec3 s :
             {glm::vec3(10, 20, 3), glm::vec3(500, 900, 12), glm::vec3(270, 100, 0.5f)}) {
            const glm::vec3 back = cam->WorldToScreenPoint(cam->ScreenToWorldPoint(s));
            ExpectNear(back, s, 2e-2f, "round trip");
        }
        cam->gameObject().SetActive(false);
    }
}

TEST_F(CameraTest, ViewportRectLimitsTheScreenArea) {
    Camera* cam = MakeCamera({0, 0, -10}, {0, 0, 0});
    cam->rect = {0.5f, 0.0f, 0.5f, 0.5f};  // the lower right quarter
    EXPECT_EQ(cam->pixelRect(), glm::vec4(270, 0, 270, 480));
    ExpectNear(cam->ScreenToWorldPoint({405, 240, 10}), {0, 0, 0}, 1e-4f, "quarter's middle");
}

TEST_F(CameraTest, MainCameraIsTheEnabledOneTaggedMainCamera) {
    Camera* plain = MakeCamera({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* a = MakeCamera({0, 0, 0}, {0, 0, 0});
    a->gameObject().SetTag("MainCamera");
    Camera* b = MakeCamera({0, 0, 0}, {0, 0, 0});
    b->gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), a);
    a->SetEnabled(false);
    EXPECT_EQ(Camera::main(), b);
    b->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    (void)plain;
}

TEST(LineRendererTest, PositionsGrowShrinkAndIgnoreBadIndices) {
    World world;
    auto* line = world.CreateObject("Line")->AddComponent<LineRenderer>();
    EXPECT_EQ(line->positions(), std::vector<glm::vec3>(2, glm::vec3(0.0f))) << "a new line";
    line->SetPosition(0, {1, 2, 0});
    line->SetPosition(1, {3, 4, 0});
    line->SetPosition(5, {9, 9, 9});
    line->SetPosition(-1, {9, 9, 9});
    line->AddPosition({5, 6, 0});
    ASSERT_EQ(line->positionCount(), 3);
    EXPECT_EQ(line->GetPosition(2), glm::vec3(5, 6, 0));
    EXPECT_EQ(line->GetPosition(7), glm::vec3(0));
    line->SetPositionCount(1);
    EXPECT_EQ(line->positions(), std::vector<glm::vec3>{glm::vec3(1, 2, 0)});
    line->useWorldSpace = false;
    line->transform().SetPosition({10, 0, 0});
    EXPECT_EQ(line->WorldPositions().front(), glm::vec3(11, 2, 0));
}

TEST(TrailRendererTest, PointsLiveTheirTimeAndNeedMovement) {
    World world;
    FrameRunner runner(world);
    GameObject* o = world.CreateObject("Mover");
    auto* trail = o->AddComponent<TrailRenderer>();
    trail->time = 0.55f;
    trail->minVertexDistance = 0.1f;
    runner.Step(0.1);
    EXPECT_EQ(trail->positionCount(), 1);
    runner.Step(0.1);  // not moved: no new point
    EXPECT_EQ(trail->positionCount(), 1);
    for (int i = 1; i <= 4; ++i) {
        o->transform().SetPosition({i * 1.0f, 0, 0});
        runner.Step(0.1);
    }
    EXPECT_EQ(trail->positionCount(), 5);
    // Points older than 0.55 s go: at 0.9 s those left at 0.1 s and 0.3 s.
    runner.Step(0.3);
    EXPECT_EQ(trail->positionCount(), 3);
    EXPECT_EQ(trail->points().front().position, glm::vec3(2, 0, 0));
    EXPECT_EQ(trail->points().back().position, glm::vec3(4, 0, 0));
}

TEST(FrameCaptureTest, NothingToReadWithoutAScreen) {
    EXPECT_FALSE(CaptureWholeScreen().has_value());
    EXPECT_FALSE(CaptureScreenRegion(0, 0, 10, 10).has_value());
}

}  // namespace

namespace {

// Particles move under their burst's gravity and drag, fade over the second half of their lives,
// keep moving on the real clock when the burst asks for it, and make way for new ones at the cap.
TEST(ParticleSystemTest, BurstsMoveFadeDieAndKeepToTheCap) {
    World world;
    auto* ps = world.CreateObject("Particles")->AddComponent<ParticleSystem>();
    ParticleBurst up;
    up.count = 10;
    up.spread = 0.0f;
    up.speedMin = up.speedMax = 2.0f;
    up.lifeMin = up.lifeMax = 1.0f;
    up.gravity = 0.0f;
    up.drag = 0.0f;
    up.grow = 3.0f;
    up.sizeMin = up.sizeMax = 0.2f;
    ps->Emit({1.0f, 0.0f, 0.0f}, up);
    ASSERT_EQ(ps->particles().size(), 10u);
    ps->Advance(0.25f, 0.25f);
    for (const auto& p : ps->particles()) {
        EXPECT_NEAR(p.position.y, 0.5f, 1e-5f);  // straight up at 2 units a second
        EXPECT_NEAR(p.position.x, 1.0f, 1e-5f);
        EXPECT_FLOAT_EQ(ParticleSystem::ColorNow(p).a, 1.0f);
        EXPECT_NEAR(ParticleSystem::SizeNow(p), 0.2f * 1.5f, 1e-5f);
    }
    ps->Advance(0.5f, 0.5f);  // three quarters through: half faded
    EXPECT_NEAR(ParticleSystem::ColorNow(ps->particles()[0]).a, 0.5f, 1e-5f);
    ps->Advance(0.25f, 0.25f);
    EXPECT_TRUE(ps->particles().empty());

    // Game time stopped: only the burst on the real clock moves and ages.
    ParticleBurst falling = up;
    falling.count = 1;
    falling.gravity = -10.0f;
    ParticleBurst realClock = falling;
    realClock.unscaledTime = true;
    ps->Emit({0, 0, 0}, falling);
    ps->Emit({0, 0, 0}, realClock);
    ps->Advance(0.0f, 0.1f);
    EXPECT_FLOAT_EQ(ps->particles()[0].position.y, 0.0f);
    EXPECT_NEAR(ps->particles()[1].velocity.y, 1.0f, 1e-5f);
    EXPECT_GT(ps->particles()[1].position.y, 0.0f);

    ps->maxParticles = 5;
    ps->Emit({0, 0, 0}, up);
    EXPECT_EQ(ps->particles().size(), 5u);
    EXPECT_FLOAT_EQ(ps->particles().front().age, 0.0f);  // the oldest went first
}

}  // namespace
