// The follow camera: following the walker at the rig's own depth, shakes, and
// the end-of-race photo's release.
#include <gtest/gtest.h>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"
#include "game/race/FollowCam.h"

namespace {

class FollowCamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Random::Seed(7);
        engine::World::BuildScope scope(world);
        rig = world.CreateObject("CameraRig");
        rig->transform().SetPosition({0, 4, -14});
        cam = rig->AddComponent<FollowCam>();
        target = world.CreateObject("Body");
        target->transform().SetPosition({5, 2, 0});
    }
    glm::vec3 Rig() const { return rig->transform().position(); }
    void Frames(int n) { runner.Advance(n, 1.0 / 60.0); }

    engine::World world;
    engine::FrameRunner runner{world};
    engine::GameObject* rig = nullptr;
    engine::GameObject* target = nullptr;
    FollowCam* cam = nullptr;
};

TEST_F(FollowCamTest, FollowsThreeAboveTheTargetAtItsOwnDepth) {
    cam->LockOntoTarget(&target->transform());
    Frames(1);
    EXPECT_EQ(Rig(), glm::vec3(5, 5, -14));
    target->transform().SetPosition({9, -1, 3});
    Frames(1);
    EXPECT_EQ(Rig(), glm::vec3(9, 2, -14));
}

TEST_F(FollowCamTest, AShakeJittersWhereTheRigStoodThenSnapsBackAndFollows) {
    cam->LockOntoTarget(&target->transform());
    Frames(1);
    const glm::vec3 before = Rig();
    cam->RequestShake(0.2f, 0.5f);
    target->transform().SetPosition({8, 2, 0});
    int shaking = 0;
    while (!cam->IsTargetLocked() && shaking < 100) {
        Frames(1);
        if (cam->IsTargetLocked()) break;
        ++shaking;
        EXPECT_LE(glm::distance(Rig(), before), 0.5f + 1e-5f);
        EXPECT_NE(Rig(), before);
    }
    // 0.2 s of game time in frames of 1/60 s, give or take the last one.
    EXPECT_GE(shaking, 11);
    EXPECT_LE(shaking, 12);
    // The frame that ends the shake puts the rig back and follows again at once.
    EXPECT_EQ(Rig(), glm::vec3(8, 5, -14));
}

TEST_F(FollowCamTest, ASecondShakeStartsFromTheJitteredSpot) {
    cam->LockOntoTarget(&target->transform());
    Frames(1);
    cam->RequestShake(0.2f, 0.5f);
    Frames(3);
    const glm::vec3 jittered = Rig();
    cam->RequestShake(0.2f, 0.5f);
    for (int i = 0; i < 5; ++i) {
        Frames(1);
        EXPECT_LE(glm::distance(Rig(), jittered), 0.5f + 1e-5f);
    }
    while (!cam->IsTargetLocked())
        Frames(1);
    // It comes back to the jittered spot, and follows from there at that spot's depth.
    target->transform().SetPosition({5, 2, 0});
    Frames(1);
    EXPECT_EQ(Rig(), glm::vec3(5, 5, jittered.z));
}

TEST_F(FollowCamTest, AShakeNeverRunsDownWhileTheClockIsFrozen) {
    cam->LockOntoTarget(&target->transform());
    Frames(1);
    engine::Time::SetTimeScale(0.0f);
    cam->RequestShake(0.2f, 0.5f);
    Frames(120);
    EXPECT_FALSE(cam->IsTargetLocked());
    engine::Time::SetTimeScale(1.0f);
    Frames(20);
    EXPECT_TRUE(cam->IsTargetLocked());
}

TEST_F(FollowCamTest, ThePhotosReleaseStopsFollowingForGood) {
    cam->LockOntoTarget(&target->transform());
    Frames(1);
    cam->RequestShake(0.2f, 0.5f);
    cam->ReleaseLock(true);
    target->transform().SetPosition({20, 2, 0});
    Frames(30);
    // The shake runs out and puts the rig back where it stood; nothing follows any more.
    EXPECT_TRUE(cam->IsTargetLocked());
    EXPECT_TRUE(cam->takingASelfie);
    EXPECT_EQ(Rig(), glm::vec3(5, 5, -14));
}

}  // namespace
