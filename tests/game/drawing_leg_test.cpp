// The leg builder: the tube mesh of a stroke, its collider pieces, the pivot
// choice, and the built leg under the physics (scaled on a mount, turned by a
// motor, its pieces' contacts).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/World.h"
#include "engine/geometry/Mesh.h"
#include "engine/physics/Physics.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/MeshRenderer.h"
#include "game/drawing/Creation.h"
#include "game/drawing/ObjectCreator.h"
#include "game/drawing/Trigonometry.h"
#include "game/frame/GameManager.h"
#include "game/level/LegTemplate.h"
#include "game/level/LoadingScene.h"
#include "game/walker/LegContact.h"

using namespace engine;

namespace {

class LegTest : public ::testing::Test {
  protected:
    World world;
    PhysicsWorld physics{world};
    FrameRunner runner{world};
    ObjectCreator* creator = nullptr;

    void SetUp() override {
        GameObject* o = world.CreateObject("ObjectCreator");
        creator = o->AddComponent<ObjectCreator>();
        creator->creationTemplate = MakeLegTemplate();
    }

    const Mesh& MeshOf(GameObject* leg) { return *leg->GetComponent<Creation>()->legMesh(); }

    // The leg's collider: the pieces on its compoundParent.
    const ConvexPiecesCollider& PiecesOf(GameObject* leg) {
        GameObject* holder = leg->GetComponent<Creation>()->compoundParent.Get();
        const ConvexPiecesCollider* c =
            holder ? holder->GetComponent<ConvexPiecesCollider>() : nullptr;
        static const ConvexPiecesCollider none;
        EXPECT_NE(c, nullptr);
        return c ? *c : none;
    }

    // Bits of a human-looking stroke: a hook, in board-to-world units.
    static std::vector<glm::vec3> Hook(int n, float z = 0.0f) {
        std::vector<glm::vec3> p;
        for (int i = 0; i < n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n - 1);
            p.emplace_back(3.0f * t, 1.5f * std::sin(3.0f * t) - t, z);
        }
        return p;
    }
};

void ExpectNear(const glm::vec3& got, const glm::vec3& want, const char* what, int i) {
    EXPECT_NEAR(got.x, want.x, 1e-6f) << what << " " << i;
    EXPECT_NEAR(got.y, want.y, 1e-6f) << what << " " << i;
    EXPECT_NEAR(got.z, want.z, 1e-6f) << what << " " << i;
}

TEST_F(LegTest, TwoPointStrokeGivesTheKnownTube) {
    GameObject* leg = creator->Build({{0, 0, 0}, {1, 0, 0}}, ObjectCreatorSettings{});
    ASSERT_NE(leg, nullptr);
    const Mesh& m = MeshOf(leg);
    const glm::vec3 corners[8] = {{0, -0.1f, -0.1f},   {0, -0.1f, 0.1f},    {0, 0.1f, 0.1f},
                                  {0, 0.1f, -0.1f},    {0.5f, 0.1f, -0.1f}, {0.5f, 0.1f, 0.1f},
                                  {0.5f, -0.1f, 0.1f}, {0.5f, -0.1f, -0.1f}};
    ASSERT_EQ(m.vertices().size(), 24u);
    for (int i = 0; i < 24; ++i)
        ExpectNear(m.vertices()[i], corners[i / 3], "vertex", i);
    const std::vector<int> expected = {2, 5,  8,  8,  11, 2, 0,  9,  12, 12, 21, 0,
                                       1, 22, 19, 19, 4,  1, 3,  18, 15, 15, 6,  3,
                                       7, 16, 13, 13, 10, 7, 23, 14, 17, 17, 20, 23};
    EXPECT_EQ(m.triangles(), expected);
    EXPECT_EQ(m.normals().size(), 24u);  // recomputed
    // Every face is flat: the copies that share a face have one normal.
    EXPECT_NEAR(glm::length(m.normals()[0] - m.normals()[9]), 0.0f, 1e-5f);
    // One piece, the hull of both cross-sections, in the one collider the leg
    // has: no object per piece.
    const ConvexPiecesCollider& pieces = PiecesOf(leg);
    ASSERT_EQ(pieces.pieceCount(), 1);
    const auto piece = pieces.Piece(0);
    ASSERT_EQ(piece.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(piece[i], m.vertices()[3 * i]) << i;
    std::vector<Collider*> colliders;
    leg->GetComponentsInChildren(colliders, true);
    EXPECT_EQ(colliders.size(), 1u);
    EXPECT_EQ(leg->transform().childCount(), 1);  // compoundParent
    EXPECT_EQ(pieces.transform().childCount(), 0);
    // The leg's mesh is what its renderer's filter shows.
    EXPECT_EQ(leg->GetComponent<MeshFilter>()->mesh.get(), &m);
}

TEST_F(LegTest, CountsFollowThePointsAndZChangesNothing) {
    for (int n : {2, 3, 5, 17, 100}) {
        GameObject* flat = creator->Build(Hook(n), ObjectCreatorSettings{});
        std::vector<glm::vec3> lifted = Hook(n);
        for (size_t i = 0; i < lifted.size(); ++i)
            lifted[i].z = 7.0f * std::sin(static_cast<float>(i));
        GameObject* bumpy = creator->Build(lifted, ObjectCreatorSettings{});
        const Mesh& m = MeshOf(flat);
        EXPECT_EQ(m.vertices().size(), static_cast<size_t>(12 * n)) << n;
        EXPECT_EQ(m.triangles().size(), static_cast<size_t>(24 * (n - 1) + 12)) << n;
        for (int idx : m.triangles())
            ASSERT_TRUE(idx >= 0 && idx < 12 * n) << n;
        EXPECT_EQ(PiecesOf(flat).pieceCount(), n - 1) << n;
        EXPECT_EQ(MeshOf(bumpy).vertices(), m.vertices()) << n;
        EXPECT_EQ(MeshOf(bumpy).triangles(), m.triangles()) << n;
        // Piece s holds cross-sections s and s + 1.
        const int s = (n - 1) / 2;
        const auto piece = PiecesOf(flat).Piece(s);
        ASSERT_EQ(piece.size(), 8u) << n;
        EXPECT_EQ(piece[0], m.vertices()[12 * s]);
        EXPECT_EQ(piece[7], m.vertices()[12 * s + 21]);
    }
}

TEST_F(LegTest, PivotPicksTheStrokePointThatBecomesTheOrigin) {
    struct Case {
        int n;
        MeshPivotPoint pivot;
        int index;
    };
    const Case cases[] = {{4, MeshPivotPoint::Start, 0},
                          {4, MeshPivotPoint::Center, 2},
                          {5, MeshPivotPoint::Center, 2},
                          {5, MeshPivotPoint::End, 4}};
    for (const Case& c : cases) {
        ObjectCreatorSettings s;
        s.meshPivot = c.pivot;
        s.lenghtFactor = 2.0f;
        const std::vector<glm::vec3> pts = Hook(c.n);
        const Mesh& m = MeshOf(creator->Build(pts, s));
        for (int i = 0; i < c.n; ++i) {
            // A cross-section's centre is the middle of its corners A and C.
            const glm::vec3 centre = 0.5f * (m.vertices()[12 * i] + m.vertices()[12 * i + 6]);
            const glm::vec2 want = (glm::vec2(pts[i]) - glm::vec2(pts[c.index])) * 2.0f;
            EXPECT_NEAR(centre.x, want.x, 1e-5f) << c.n << " " << i;
            EXPECT_NEAR(centre.y, want.y, 1e-5f) << c.n << " " << i;
        }
    }
}

TEST_F(LegTest, RepeatedPointAndSettingsOfTheNewLeg) {
    // atan2(0, 0) is 0: the cross-section of the repeated point stays square.
    EXPECT_EQ(t4vlin::Trigonometry::GetAngle({1, 1, 0}, {1, 1, 5}), 0.0f);
    ObjectCreatorSettings s;
    s.width = 0.25f;
    s.origin = {4, -2};
    s.retrieveDisabled = true;
    GameObject* leg = creator->Build({{1, 1, 0}, {1, 1, 0}, {2, 3, 0}}, s);
    EXPECT_FALSE(leg->activeSelf());
    EXPECT_EQ(leg->transform().position(), glm::vec3(4, -2, 0));
    const Mesh& m = MeshOf(leg);
    ASSERT_EQ(m.vertices().size(), 36u);
    const glm::vec3 a = m.vertices()[0], b = m.vertices()[3], c = m.vertices()[6],
                    d = m.vertices()[9];
    EXPECT_NEAR(glm::length(a - b), 0.5f, 1e-5f);
    EXPECT_NEAR(glm::length(b - c), 0.5f, 1e-5f);
    EXPECT_NEAR(glm::length(c - d), 0.5f, 1e-5f);
    EXPECT_NEAR(glm::dot(b - a, c - b), 0.0f, 1e-5f);
    // Inactive, but complete: mesh and both pieces.
    EXPECT_EQ(PiecesOf(leg).pieceCount(), 2);
    EXPECT_EQ(m.triangles().size(), 60u);
}

// The two legs of one stroke: the second one's mesh is its own, and it is what
// building from scratch gives, whatever came between the two builds.
TEST_F(LegTest, SecondLegOfAStrokeMatchesOneBuiltFromScratch) {
    GameObject* o = world.CreateObject("fresh builder");
    auto* fresh = o->AddComponent<ObjectCreator>();
    fresh->creationTemplate = MakeLegTemplate();
    struct Case {
        const char* what;
        float width;       // of the second leg
        bool changeFirst;  // the first leg's mesh changes before the second is built
        bool nextFrame;    // a frame passes between the two
    };
    const Case cases[] = {{"same stroke, same frame", 0.1f, false, false},
                          {"other width", 0.3f, false, false},
                          {"first mesh changed", 0.1f, true, false},
                          {"next frame", 0.1f, false, true}};
    const std::vector<glm::vec3> stroke = Hook(12);
    for (const Case& c : cases) {
        GameObject* first = creator->Build(stroke, ObjectCreatorSettings{});
        if (c.changeFirst)
            first->GetComponent<Creation>()->SetVertices(
                std::vector<glm::vec3>(MeshOf(first).vertices().size(), glm::vec3(9.0f)));
        if (c.nextFrame) runner.Step(1.0 / 60.0);
        ObjectCreatorSettings s;
        s.width = c.width;
        GameObject* second = creator->Build(stroke, s);
        GameObject* wantLeg = fresh->Build(stroke, s);
        const Mesh& want = MeshOf(wantLeg);
        const Mesh& got = MeshOf(second);
        EXPECT_NE(&got, &MeshOf(first)) << c.what;
        EXPECT_EQ(got.vertices(), want.vertices()) << c.what;
        EXPECT_EQ(got.triangles(), want.triangles()) << c.what;
        EXPECT_EQ(got.normals(), want.normals()) << c.what;
        EXPECT_EQ(got.shadingNormals(), want.shadingNormals()) << c.what;
        EXPECT_EQ(PiecesOf(second).points(), PiecesOf(wantLeg).points()) << c.what;
        EXPECT_EQ(PiecesOf(second).pieceCount(), 11) << c.what;
    }
}

// A leg is drawn smooth, and with its outline grown along its drawn normals: those point out of
// the leg, away from each cross-section's middle, for a stroke drawn either way round, its mirror
// image and a loop, so the outline's hull never turns into the leg.
TEST_F(LegTest, DrawnNormalsPointOutOfTheLegHoweverTheStrokeWasDrawn) {
    std::vector<glm::vec3> reversed = Hook(12), mirrored = Hook(12);
    std::reverse(reversed.begin(), reversed.end());
    for (glm::vec3& p : mirrored)
        p.x = -p.x;
    const std::vector<glm::vec3> loop = {{0, 0, 0}, {1, 1, 0}, {0, 2, 0}, {-1, 1, 0}, {0, 0.1f, 0}};
    struct Case {
        const char* what;
        std::vector<glm::vec3> stroke;
    };
    for (const Case& c : {Case{"hook", Hook(12)}, Case{"reversed", reversed},
                          Case{"mirrored", mirrored}, Case{"loop", loop}}) {
        const Mesh& m = MeshOf(creator->Build(c.stroke, ObjectCreatorSettings{}));
        const std::vector<glm::vec3>& drawn = m.shadingNormals();
        ASSERT_EQ(drawn.size(), m.vertices().size()) << c.what;
        EXPECT_EQ(m.SmoothNormals(), drawn) << c.what;
        for (std::size_t s = 0; s < m.vertices().size(); s += 12) {
            glm::vec3 middle(0.0f);
            for (std::size_t k = 0; k < 12; k += 3)
                middle += m.vertices()[s + k] * 0.25f;
            for (std::size_t i = s; i < s + 12; ++i) {
                const glm::vec3 out = m.vertices()[i] - middle;
                EXPECT_NEAR(glm::length(drawn[i]), 1.0f, 1e-5f) << c.what << " " << i;
                EXPECT_GT(glm::dot(drawn[i], out), 0.99f * glm::length(out)) << c.what << " " << i;
            }
        }
    }
    // The leg's renderer draws it smooth, with an outline.
    GameObject* leg = creator->Build(Hook(5), ObjectCreatorSettings{});
    const auto* look = leg->GetComponent<MeshRenderer>();
    EXPECT_TRUE(look->smoothShading);
    EXPECT_GT(look->outlineWidth, 0.0f);
}

// A leg that is never drawn gets no mesh, and the same pieces, bit for bit, as
// a drawn one: the first of a stroke and the second that takes its corners.
TEST_F(LegTest, LegNeverDrawnHasNoMeshAndTheDrawnPieces) {
    GameObject* o = world.CreateObject("undrawn builder");
    auto* undrawn = o->AddComponent<ObjectCreator>();
    undrawn->creationTemplate = MakeLegTemplate();
    undrawn->drawn = false;
    const std::vector<glm::vec3> stroke = Hook(30);
    for (int leg = 0; leg < 2; ++leg) {
        GameObject* got = undrawn->Build(stroke, ObjectCreatorSettings{});
        GameObject* want = creator->Build(stroke, ObjectCreatorSettings{});
        EXPECT_TRUE(MeshOf(got).vertices().empty()) << leg;
        EXPECT_TRUE(MeshOf(got).triangles().empty()) << leg;
        EXPECT_EQ(MeshOf(want).vertices().size(), 360u) << leg;
        const std::vector<glm::vec3>& a = PiecesOf(got).points();
        const std::vector<glm::vec3>& b = PiecesOf(want).points();
        ASSERT_EQ(a.size(), b.size()) << leg;
        EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(glm::vec3)), 0) << leg;
        EXPECT_EQ(PiecesOf(got).pieceCount(), 29) << leg;
    }
}

TEST_F(LegTest, TooShortAStrokeBuildsNothing) {
    EXPECT_EQ(creator->Build({}, ObjectCreatorSettings{}), nullptr);
    EXPECT_EQ(creator->Build({{1, 2, 0}}, ObjectCreatorSettings{}), nullptr);
}

TEST_F(LegTest, EntersItselfInTheGameManagersRefs) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("inkstride-leg-test-" + std::to_string(::getpid()));
    SetDataFolder(dir);
    BuildGameManagerObject(world);
    ASSERT_NE(GameManager::Instance, nullptr);
    GameObject* o = world.CreateObject("level builder");
    auto* second = o->AddComponent<ObjectCreator>();
    EXPECT_EQ(GameManager::Instance->Refs->ObjectCreator.Get(), second);
    std::filesystem::remove_all(dir);
}

// The pieces of a leg scaled (2, 2, 1) on its mount collide at the scaled size.
TEST_F(LegTest, ScaledLegCollidesAtItsScaledSize) {
    GameObject* mount = world.CreateObject("mount");
    mount->transform().SetPosition({0, 0, 0});
    auto* mountRb = mount->AddComponent<Rigidbody>();
    mountRb->SetKinematic(true);
    // A straight stroke: leg-local x from 0 to 2, y within +-0.1.
    GameObject* leg = creator->Build({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}}, ObjectCreatorSettings{});
    leg->transform().SetParent(&mount->transform(), true);
    leg->transform().SetLocalPosition({0, 0, -0.2f});
    leg->transform().SetLocalScale({2, 2, 1});
    leg->GetComponent<FixedJoint>()->SetConnectedBody(mountRb);
    runner.Advance(1, 0.02);
    PhysicsWorld::RaycastHit hit;
    // Past the unscaled end (x = 2), still on the scaled leg.
    ASSERT_TRUE(physics.Raycast({3, 5, -0.2f}, {0, -1, 0}, 10, &hit));
    EXPECT_NEAR(hit.point.y, 0.2f, 0.015f);  // half of 2 x 0.2, plus the hull margin
    EXPECT_EQ(hit.collider->attachedRigidbody(), leg->GetComponent<Rigidbody>());
    EXPECT_FALSE(physics.Raycast({4.3f, 5, -0.2f}, {0, -1, 0}, 10));
    // Depth stays 0.2: z is not scaled.
    EXPECT_FALSE(physics.Raycast({3, 5, -0.35f}, {0, -1, 0}, 10));
}

// The walker's drive: a body held still, two light mounts on hinges, the right
// one with the motor and the left one welded to turn with it, and on each a
// heavier leg built from a stroke, mounted as the walker mounts them.
TEST_F(LegTest, MotorTurnsMountedLegsAtItsTargetSpeed) {
    GameObject* body = world.CreateObject("body");
    body->transform().SetPosition({0, 3, 0});
    body->AddComponent<BoxCollider>()->SetSize({1.6f, 0.6f, 1.0f});
    auto* bodyRb = body->AddComponent<Rigidbody>();
    bodyRb->SetMass(5);
    bodyRb->SetKinematic(true);
    auto makeMount = [&](const char* name, float z) {
        GameObject* m = world.CreateObject(name, &body->transform());
        m->transform().SetLocalPosition({0, 0, z});
        auto* c = m->AddComponent<CapsuleCollider>();
        c->SetRadius(0.15f);
        c->SetHeight(0.3f);
        c->SetDirection(2);
        auto* rb = m->AddComponent<Rigidbody>();
        rb->SetMass(0.2f);
        rb->SetKinematic(true);
        return rb;
    };
    Rigidbody* right = makeMount("right mount", -0.6f);
    Rigidbody* left = makeMount("left mount", 0.6f);
    auto* hinge = right->gameObject().AddComponent<HingeJoint>();
    hinge->SetAxis({0, 0, 1});
    hinge->SetConnectedBody(bodyRb);
    hinge->SetUseMotor(true);
    hinge->SetMotor({-100, 100, false});
    left->gameObject().AddComponent<FixedJoint>()->SetConnectedBody(right);
    runner.Advance(3, 0.02);

    const std::vector<glm::vec3> stroke = Hook(40);
    GameObject* legs[2];
    Rigidbody* mounts[2] = {right, left};
    for (int side = 0; side < 2; ++side) {
        GameObject* leg = creator->Build(stroke, ObjectCreatorSettings{});
        leg->GetComponent<Rigidbody>()->SetMass(0.5f);
        leg->transform().SetParent(&mounts[side]->transform(), true);
        leg->transform().SetLocalPosition({0, 0, side == 0 ? -0.2f : 0.2f});
        leg->transform().SetLocalScale({2, 2, 1});
        if (side == 1) leg->transform().Rotate({0, 0, 180});
        leg->GetComponent<FixedJoint>()->SetConnectedBody(mounts[side]);
        legs[side] = leg;
    }
    // The engine starts.
    right->SetKinematic(false);
    left->SetKinematic(false);
    runner.Advance(100, 0.02);
    const float reached = glm::degrees(right->angularVelocity().z);
    RecordProperty("reachedDegreesPerSecond", std::to_string(reached));
    EXPECT_NEAR(reached, -100.0f, 5.0f);
    EXPECT_NEAR(glm::degrees(left->angularVelocity().z), reached, 0.5f);
    for (GameObject* leg : legs)
        EXPECT_NEAR(glm::degrees(leg->GetComponent<Rigidbody>()->angularVelocity().z), reached,
                    0.5f);
    // The legs stay where they were mounted.
    EXPECT_NEAR(glm::length(legs[0]->transform().localPosition() - glm::vec3(0, 0, -0.2f)), 0,
                1e-4f);
    EXPECT_NEAR(glm::length(legs[1]->transform().localPosition() - glm::vec3(0, 0, 0.2f)), 0,
                1e-4f);
    // A new stroke while they spin: both legs go, two new ones come.
    for (int side = 0; side < 2; ++side) {
        Destroy(legs[side]);
        GameObject* leg = creator->Build(Hook(25), ObjectCreatorSettings{});
        leg->transform().SetParent(&mounts[side]->transform(), true);
        leg->transform().SetLocalPosition({0, 0, side == 0 ? -0.2f : 0.2f});
        leg->transform().SetLocalScale({2, 2, 1});
        leg->GetComponent<FixedJoint>()->SetConnectedBody(mounts[side]);
        legs[side] = leg;
    }
    runner.Advance(50, 0.02);
    EXPECT_NEAR(glm::degrees(right->angularVelocity().z), -100.0f, 5.0f);
    EXPECT_NEAR(glm::degrees(legs[1]->GetComponent<Rigidbody>()->angularVelocity().z), -100.0f,
                5.0f);
}

class ContactCounter : public Component {
  public:
    int enters = 0;
    Collider* lastPiece = nullptr;
    void OnCollisionEnter(const Collision& c) override {
        ++enters;
        lastPiece = c.thisCollider;
    }
};

TEST_F(LegTest, ContactsOfThePiecesReachTheLeg) {
    GameObject* ground = world.CreateObject("ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    GameObject* mount = world.CreateObject("mount");
    mount->transform().SetPosition({0, 1, 0});
    auto* mountRb = mount->AddComponent<Rigidbody>();
    GameObject* leg = creator->Build(Hook(30), ObjectCreatorSettings{});
    ASSERT_NE(leg->GetComponent<LegContact>(), nullptr);
    auto* counter = leg->AddComponent<ContactCounter>();
    leg->transform().SetParent(&mount->transform(), true);
    leg->transform().SetLocalPosition({0, 0, 0});
    leg->GetComponent<FixedJoint>()->SetConnectedBody(mountRb);
    runner.Advance(100, 0.02);
    EXPECT_GT(counter->enters, 0);
    ASSERT_NE(counter->lastPiece, nullptr);
    EXPECT_EQ(counter->lastPiece->gameObject().name(), "compoundParent");
    EXPECT_EQ(counter->lastPiece->attachedRigidbody(), leg->GetComponent<Rigidbody>());
}

}  // namespace
