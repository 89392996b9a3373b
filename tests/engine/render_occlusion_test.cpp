// Renderers that stand between a camera and its target fade smoothly out of the way and back
// (headless: the fade is the renderers' opacity, which the renderer draws in a window).
#include <gtest/gtest.h>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OcclusionFade.h"

using namespace engine;

namespace {

class OcclusionFadeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GameObject* cam = world.CreateObject("Camera");
        cam->transform().SetPosition({0.0f, 0.0f, -10.0f});
        camera = cam->AddComponent<Camera>();
        target = world.CreateObject("Target");
        fade = world.CreateObject("Fade")->AddComponent<OcclusionFade>();
        fade->camera.Reset(camera);
        fade->target.Reset(&target->transform());
        fade->targetRadius = 1.0f;
        fade->margin = 0.5f;
        fade->fadedOpacity = 0.25f;
        fade->fadeSeconds = 0.25f;
        fade->holdSeconds = 0.3f;
    }
    MeshRenderer* Box(const char* name, glm::vec3 at, glm::vec3 size, float turnZ = 0.0f) {
        GameObject* o = world.CreateObject(name);
        o->transform().SetPosition(at);
        o->transform().SetEulerAngles({0.0f, 0.0f, turnZ});
        o->AddComponent<MeshFilter>()->mesh = Mesh::Box(size);
        auto* r = o->AddComponent<MeshRenderer>();
        fade->Watch(r);
        return r;
    }

    World world;
    FrameRunner runner{world};
    Camera* camera = nullptr;
    GameObject* target = nullptr;
    OcclusionFade* fade = nullptr;
};

TEST_F(OcclusionFadeTest, WhatHidesTheTargetFadesStepByStepAndComesBackAfterItsHold) {
    MeshRenderer* wall = Box("wall", {0.0f, 0.0f, -5.0f}, {2.0f, 2.0f, 0.5f});
    // Off to the side, under the target, behind it, and a tilted blade whose bounds on the
    // world's axes would cover a line of sight while its own box does not.
    MeshRenderer* aside = Box("aside", {6.0f, 0.0f, -5.0f}, {2.0f, 2.0f, 0.5f});
    MeshRenderer* floor = Box("floor", {0.0f, -1.2f, 0.0f}, {4.0f, 1.0f, 4.0f});
    MeshRenderer* behind = Box("behind", {0.0f, 0.0f, 3.0f}, {4.0f, 4.0f, 0.5f});
    MeshRenderer* blade = Box("blade", {3.0f, 0.5f, -5.0f}, {6.0f, 0.3f, 0.3f}, 20.0f);

    runner.Advance(1);
    EXPECT_TRUE(fade->Hides(*wall));
    // One frame is one step of the fade, not a jump.
    EXPECT_NEAR(wall->opacity, 1.0f - 0.75f / 15.0f, 1e-3f);
    runner.Advance(20);
    EXPECT_FLOAT_EQ(wall->opacity, 0.25f);
    for (const MeshRenderer* r : {aside, floor, behind, blade}) {
        EXPECT_FALSE(fade->Hides(*r)) << r->gameObject().name();
        EXPECT_FLOAT_EQ(r->opacity, 1.0f) << r->gameObject().name();
    }

    // Out of the way: it stays faded through its hold, then fades back in.
    wall->transform().SetPosition({20.0f, 0.0f, -5.0f});
    runner.Advance(12);
    EXPECT_TRUE(fade->Hides(*wall));
    EXPECT_FLOAT_EQ(wall->opacity, 0.25f);
    runner.Advance(10);
    EXPECT_FALSE(fade->Hides(*wall));
    EXPECT_GT(wall->opacity, 0.25f);
    EXPECT_LT(wall->opacity, 1.0f);
    runner.Advance(20);
    EXPECT_FLOAT_EQ(wall->opacity, 1.0f);

    // Switched off, the fade gives back everything it faded.
    wall->transform().SetPosition({0.0f, 0.0f, -5.0f});
    runner.Advance(30);
    EXPECT_FLOAT_EQ(wall->opacity, 0.25f);
    fade->SetEnabled(false);
    EXPECT_FLOAT_EQ(wall->opacity, 1.0f);
}

// The lines of sight reach the target's sides: a piece that covers only its edge fades too.
TEST_F(OcclusionFadeTest, APieceOverTheTargetsEdgeFades) {
    MeshRenderer* post = Box("post", {0.9f, 0.0f, -1.0f}, {0.2f, 3.0f, 0.2f});
    MeshRenderer* beam = Box("beam", {0.0f, 0.8f, -2.0f}, {6.0f, 0.2f, 0.2f});
    runner.Advance(30);
    EXPECT_FLOAT_EQ(post->opacity, 0.25f);
    EXPECT_FLOAT_EQ(beam->opacity, 0.25f);
}

// Other targets are kept in sight the same way, each by its own radius, but only while the camera
// sees them: a piece in the way of one off the screen stays solid, and a target that is gone
// is passed over.
TEST_F(OcclusionFadeTest, OtherTargetsOnTheScreenAreKeptInSightToo) {
    GameObject* bot = world.CreateObject("Bot");
    bot->transform().SetPosition({3.0f, 0.0f, 4.0f});
    GameObject* away = world.CreateObject("Off the screen");
    away->transform().SetPosition({200.0f, 0.0f, 4.0f});
    GameObject* gone = world.CreateObject("Gone");
    gone->transform().SetPosition({-3.0f, 0.0f, 4.0f});
    fade->AlsoKeepInView(&bot->transform(), 0.5f);
    fade->AlsoKeepInView(&away->transform(), 0.5f);
    fade->AlsoKeepInView(&gone->transform(), 0.5f);
    world.Destroy(gone);
    runner.Advance(1);
    // Halfway along each sight line; the last one just past where a radius of 0.5 reaches.
    MeshRenderer* overBot = Box("over the bot", {1.5f, 0.0f, -3.0f}, {0.6f, 0.6f, 0.2f});
    MeshRenderer* overAway =
        Box("over the one off the screen", {100.0f, 0.0f, -3.0f}, {4, 4, 0.2f});
    MeshRenderer* overGone = Box("over the one that is gone", {-1.5f, 0.0f, -3.0f}, {1, 1, 0.2f});
    MeshRenderer* besideBot = Box("beside the bot", {1.5f + 0.55f, 0.0f, -3.0f}, {0.2f, 3, 0.2f});
    runner.Advance(30);
    EXPECT_FLOAT_EQ(overBot->opacity, 0.25f);
    for (const MeshRenderer* r : {overAway, overGone, besideBot}) {
        EXPECT_FALSE(fade->Hides(*r)) << r->gameObject().name();
        EXPECT_FLOAT_EQ(r->opacity, 1.0f) << r->gameObject().name();
    }
}

}  // namespace
