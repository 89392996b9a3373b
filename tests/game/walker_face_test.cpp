// The walker's face and squash: what it shows follows how the body moves and how the race ends,
// and only drawn things change.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/FrameLoop.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/walker/WalkerFace.h"

namespace {

class WalkerFaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::World::BuildScope scope(world);
        body = world.CreateObject("MainBody");
        body->AddComponent<engine::MeshFilter>()->mesh =
            engine::Mesh::RoundedBox({1.2f, 0.8f, 0.8f}, 0.24f, 10);
        look = body->AddComponent<engine::MeshRenderer>();
        crown = world.CreateObject("Crown", &body->transform());
        crown->SetActive(false);
        face = WalkerFace::Build(*body, crown, 3);
    }
    // Moves the body by `velocity` each frame of 1/60 s.
    void Move(glm::vec3 velocity, int frames) {
        for (int i = 0; i < frames; ++i) {
            body->transform().SetPosition(body->transform().position() + velocity / 60.0f);
            runner.Advance(1, 1.0 / 60.0);
        }
    }
    // How many of the face's parts of that name are drawn.
    int Shown(const std::string& name) const {
        int n = 0;
        for (engine::Transform* child : body->transform().children())
            if (child->gameObject().name() == name)
                if (auto* r = child->gameObject().GetComponent<engine::MeshRenderer>())
                    n += r->enabled() ? 1 : 0;
        return n;
    }

    engine::World world;
    engine::FrameRunner runner{world};
    engine::GameObject* body = nullptr;
    engine::GameObject* crown = nullptr;
    engine::MeshRenderer* look = nullptr;
    WalkerFace* face = nullptr;
};

TEST_F(WalkerFaceTest, TheEyesFollowTheMotionAndWidenInAFall) {
    Move({4, 0, 0}, 30);
    EXPECT_EQ(face->mood(), WalkerFace::Mood::Looking);
    EXPECT_GT(face->gaze().x, 0.9f);
    Move({-4, 0, 0}, 40);
    EXPECT_LT(face->gaze().x, -0.9f);
    Move({0, -8, 0}, 20);
    EXPECT_EQ(face->mood(), WalkerFace::Mood::Falling);
    EXPECT_LT(face->gaze().y, -0.5f);
    // Two eyes on the flank the race sees; the nose's pair waits for the end-of-race camera.
    EXPECT_EQ(Shown("Eye"), 2);
    EXPECT_EQ(Shown("EyeHappy"), 0);
}

TEST_F(WalkerFaceTest, AHardLandingSquashesTheDrawnBodyWhichSpringsBackWhileTheBodyKeepsItsSize) {
    Move({0, -9, 0}, 30);
    const float falling = face->squash();
    EXPECT_LT(falling, 0.0f);  // stretched tall in the fall
    float most = 0.0f;
    glm::vec3 flattest(1.0f);
    for (int i = 0; i < 12; ++i) {
        Move({0, 0, 0}, 1);
        if (face->squash() > most) {
            most = face->squash();
            flattest = look->drawScale;
        }
    }
    EXPECT_GT(most, 0.1f);
    EXPECT_LT(flattest.y, 0.9f);
    EXPECT_GT(flattest.x, 1.06f);
    EXPECT_EQ(body->transform().localScale(), glm::vec3(1.0f));
    Move({0, 0, 0}, 90);
    EXPECT_NEAR(face->squash(), 0.0f, 0.01f);
    // A gentle touch-down barely moves it.
    Move({0, -1, 0}, 30);
    most = 0.0f;
    for (int i = 0; i < 12; ++i) {
        Move({0, 0, 0}, 1);
        most = std::max(most, face->squash());
    }
    EXPECT_LT(most, 0.03f);
}

TEST_F(WalkerFaceTest, ItBlinksNowAndThenAndHidesWithTheBody) {
    int blinks = 0;
    bool was = false;
    for (int i = 0; i < 60 * 15; ++i) {
        Move({2, 0, 0}, 1);
        if (face->blinking() && !was) ++blinks;
        was = face->blinking();
    }
    EXPECT_GE(blinks, 3);
    EXPECT_LE(blinks, 15);
    // The walker falls off and vanishes until it reappears: its face goes with it.
    look->SetEnabled(false);
    Move({0, 0, 0}, 1);
    EXPECT_EQ(Shown("Eye") + Shown("EyeGlint") + Shown("EyeHappy") + Shown("Mouth"), 0);
    look->SetEnabled(true);
    Move({0, 0, 0}, 1);
    EXPECT_EQ(Shown("Mouth"), 1);
}

TEST_F(WalkerFaceTest, TheWinnerBeamsAndTheLoserDroops) {
    Move({0, 0, 0}, 2);
    // The crown alone during the race is the leader's: no happy face yet.
    crown->SetActive(true);
    Move({0, 0, 0}, 2);
    EXPECT_EQ(face->mood(), WalkerFace::Mood::Looking);
    face->SetRaceOver(true);
    Move({0, 0, 0}, 2);
    EXPECT_EQ(face->mood(), WalkerFace::Mood::Won);
    EXPECT_EQ(Shown("EyeHappy"), 4);
    EXPECT_EQ(Shown("Eye"), 0);
    EXPECT_EQ(Shown("Mouth"), 2);
    crown->SetActive(false);
    face->SetRaceOver(false);
    Move({0, 0, 0}, 2);
    EXPECT_EQ(face->mood(), WalkerFace::Mood::Lost);
    EXPECT_EQ(Shown("Eye"), 4);
    EXPECT_EQ(Shown("EyeGlint"), 0);
}

}  // namespace
