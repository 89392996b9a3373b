// Random draws, listener lists, checked references and transforms.
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <set>

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/time/Random.h"

using namespace engine;

namespace {

// Random is called through static functions on one shared stream, so each random test seeds it
// first and sees the same draws in every run.
TEST(RandomTest, IntegerRangeExcludesUpperBound) {
    Random::Seed(7);
    std::set<int> seen;
    for (int i = 0; i < 4000; ++i) {
        int v = Random::Range(0, 4);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 4);
        seen.insert(v);
    }
    // The two asserts keep each draw within 0 to 3, so four distinct values mean that each of 0,
    // 1, 2 and 3 came up.
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(Random::Range(3, 3), 3);  // empty range gives its lower end
    // With the upper bound left out, 0 is the one value this range can give.
    EXPECT_EQ(Random::Range(0, 1), 0);
}

TEST(RandomTest, FloatRangeIncludesBothEnds) {
    Random::Seed(11);
    // Both start beyond the opposite end of the range, so the first draw replaces them both.
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 200000; ++i) {
        float v = Random::Range(-15.0f, 15.0f);
        ASSERT_GE(v, -15.0f);
        ASSERT_LE(v, 15.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // The exact ends are allowed but not demanded. An even spread over 30 units puts about 67 of
    // the 200000 draws within 0.01 of each end, so missing that strip points to a range that stops
    // short.
    EXPECT_LT(lo, -14.99f);
    EXPECT_GT(hi, 14.99f);
}

TEST(RandomTest, SameSeedSameStream) {
    Random::Seed(42);
    std::vector<int> a;
    for (int i = 0; i < 10; ++i)
        a.push_back(Random::Range(0, 1000));
    // Seeding again rewinds the stream. The second loop must make the same calls with the same
    // bounds, since a[i] is compared draw by draw.
    Random::Seed(42);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Random::Range(0, 1000), a[i]);
}

TEST(RandomTest, PointsInsideUnitShapes) {
    Random::Seed(3);
    for (int i = 0; i < 1000; ++i) {
        // The small allowance is for rounding in the length of a point that lies on the edge.
        EXPECT_LE(glm::length(Random::insideUnitSphere()), 1.0f + 1e-6f);
        EXPECT_LE(glm::length(Random::insideUnitCircle()), 1.0f + 1e-6f);
    }
}

TEST(EventTest, ListenersAddRemoveAndSurviveChangesWhileRaising) {
    Event<float> ev;
    int a = 0, b = 0;
    // These are never read or set; their addresses serve as the keys that Add and Remove match on.
    int ownerA, ownerB;
    ev.Add(&ownerA, [&](float v) {
        a += static_cast<int>(v);
        ev.Remove(&ownerB);  // removing another listener mid-raise
    });
    ev.Add(&ownerB, [&](float v) { b += static_cast<int>(v); });
    ev.Invoke(2.0f);
    EXPECT_EQ(a, 2);
    // The first listener took the second out before its turn came, so b stays 0 even though both
    // were registered when the raise began.
    EXPECT_EQ(b, 0);
    EXPECT_EQ(ev.Count(), 1);
    ev.Remove(&ownerA);
    ev.Invoke(5.0f);
    // Had the first listener still been registered, a would be 7 here.
    EXPECT_EQ(a, 2);
}

TEST(TransformTest, WorldValuesThroughParents) {
    World world;
    GameObject* p = world.CreateObject("p");
    GameObject* c = world.CreateObject("c", &p->transform());
    p->transform().SetPosition({10, 0, 0});
    p->transform().SetEulerAngles({0, 0, 90});
    p->transform().SetLocalScale({2, 2, 2});
    c->transform().SetLocalPosition({1, 0, 0});
    // The child's (1, 0, 0) is scaled by 2 to (2, 0, 0), turned 90 degrees about z to (0, 2, 0),
    // then moved by the parent's (10, 0, 0) to (10, 2, 0).
    EXPECT_TRUE(glm::all(glm::epsilonEqual(c->transform().position(), glm::vec3(10, 2, 0), 1e-5f)));
    // Keeping the world placement on reparenting.
    c->transform().SetParent(nullptr, true);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(c->transform().position(), glm::vec3(10, 2, 0), 1e-5f)));
    // The child's own scale was 1 and the 2 came from its parent. Once detached it has to carry
    // the 2 itself.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(c->transform().lossyScale(), glm::vec3(2), 1e-5f)));
}

// The world matrix is kept between reads: every kind of change above or at an object must show in
// the next read, exactly as multiplied out afresh.
TEST(TransformTest, AKeptWorldMatrixFollowsEveryChangeAboveIt) {
    World world;
    GameObject* a = world.CreateObject("a");
    GameObject* b = world.CreateObject("b", &a->transform());
    GameObject* c = world.CreateObject("c", &b->transform());
    GameObject* other = world.CreateObject("other");
    other->transform().SetLocalPosition({0, 5, 0});
    // Multiplied out in the same order as the transform does, from the root down.
    std::function<glm::mat4(const Transform&)> fresh = [&](const Transform& t) {
        // Scale is applied first, then rotation, then translation. The result is compared for
        // exact equality below, and float products depend on grouping, so this order and the
        // recursion from the root must match the transform's own.
        const glm::mat4 local = glm::translate(glm::mat4(1.0f), t.localPosition()) *
                                glm::mat4_cast(t.localRotation()) *
                                glm::scale(glm::mat4(1.0f), t.localScale());
        return t.parent() ? fresh(*t.parent()) * local : local;
    };
    // The changes add up: each row starts from what the rows before it left. The last row relies
    // on the reparenting just above it, because moving `other` affects c only once b hangs below
    // it.
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"grandparent moved",
         [&] {
             a->transform().SetLocalPosition({1, 2, 3});
         }},
        {"parent turned",
         [&] {
             b->transform().SetEulerAngles({0, 30, 0});
         }},
        {"parent scaled",
         [&] {
             b->transform().SetLocalScale({2, 1, 1});
         }},
        {"itself moved",
         [&] {
             c->transform().SetLocalPosition({0, 0, 4});
         }},
        {"written back",
         [&] {
             c->transform().SetPositionAndRotationUnwatched({3, 3, 3}, glm::quat(1, 0, 0, 0));
         }},
        {"parent reparented", [&] { b->transform().SetParent(&other->transform(), false); }},
        {"new grandparent moved",
         [&] {
             other->transform().SetLocalPosition({0, 6, 0});
         }},
    };
    for (const auto& ch : changes) {
        (void)c->transform().localToWorldMatrix();  // kept
        // The read just before this fills the kept matrix, so a change that fails to mark it stale
        // shows up as an old value in the next read.
        ch.change();
        EXPECT_EQ(c->transform().localToWorldMatrix(), fresh(c->transform())) << ch.what;
        // Column 3 of the matrix holds the translation, which is the world position.
        EXPECT_EQ(c->transform().position(), glm::vec3(fresh(c->transform())[3])) << ch.what;
    }
}

TEST(TransformTest, EulerAnglesRoundTrip) {
    const glm::vec3 cases[] = {{5, 300, 10}, {90, 0, 0}, {0, 255, 0}, {30, 45, 60}};
    for (const glm::vec3& e : cases) {
        glm::quat q = EulerToQuat(e);
        glm::quat back = EulerToQuat(QuatToEuler(q));
        // Different angles can name one turn, such as 300 and -60, so the rotations are compared
        // instead. q and -q are also the same rotation, hence the absolute value: 1 means equal.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
    // Yaw turns forward (+z) towards +x.
    glm::vec3 f = EulerToQuat({0, 90, 0}) * glm::vec3(0, 0, 1);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(f, glm::vec3(1, 0, 0), 1e-5f)));
}

TEST(LogTest, CaptureSeesLevels) {
    LogCapture cap;
    Log::Info("hello");
    Log::Warning("careful");
    EXPECT_TRUE(cap.Contains(LogLevel::Info, "hello"));
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "careful"));
    // Neither of the two messages may be counted as an error.
    EXPECT_EQ(cap.Count(LogLevel::Error), 0);
}

}  // namespace
