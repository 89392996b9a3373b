// Course pieces that move on their own (bobbing and spinning platforms, the
// finish-line streak) and the hint stroke's timeline.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <glm/gtc/epsilon.hpp>

#include "engine/core/FrameLoop.h"
#include "engine/core/World.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/TrailRenderer.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UILineRenderer.h"
#include "game/drawing/GuideLineRendererDrawLoop.h"
#include "game/race/FinishLine.h"
#include "game/race/HoveringPlatformController.h"
#include "game/race/RotatingPlatformController.h"
#include "game/level/LoadingScene.h"

using namespace engine;

namespace {

// Checks timed motion by counting fixed frames of 1/60 s. CourseTest builds a world with a game
// manager, Piece adds one component to a new object, and the test sets its fields before the
// runner takes the first step, because a piece starts on its first frame. The runner then advances
// by frames or seconds and the test compares transforms. GuideTest adds a guide stroke and a
// running frame count, so its tests can ask how many points show at a given time.
constexpr double kFrame = 1.0 / 60.0;

class CourseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep tests running side by side out of each other's folder.
        // It is set before the game manager is built, so that nothing done there uses an earlier
        // folder.
        dataDir = std::filesystem::temp_directory_path() /
                  ("inkstride-course-test-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        SetDataFolder(dataDir);
        BuildGameManagerObject(world);
    }
    void TearDown() override { std::filesystem::remove_all(dataDir); }

    template <typename T>
    T* Piece(glm::vec3 at = glm::vec3(0.0f)) {
        World::BuildScope scope(world);
        GameObject* o = world.CreateObject("piece");
        o->transform().SetPosition(at);
        return o->AddComponent<T>();
    }

    std::filesystem::path dataDir;
    World world;
    FrameRunner runner{world};
};

TEST_F(CourseTest, BobbingWithoutDelayStartsOnTheFirstFrameAndAlternates) {
    auto* p = Piece<HoveringPlatformController>({0, 5, 0});
    p->upperLimit = 2;
    p->lowerLimit = 2;
    runner.Advance(2);
    EXPECT_GT(p->transform().position().y, 5.0f);  // already rising
    float top = 0.0f;
    // 72 frames in all, enough to pass the top, which is why the highest y is kept and not the
    // last one.
    for (int i = 0; i < 70; ++i) {
        runner.Step(kFrame);
        top = std::max(top, p->transform().position().y);
    }
    EXPECT_FLOAT_EQ(top, 7.0f);  // up by upperLimit in 1 s
    runner.AdvanceSeconds(0.8);  // 2 + 70 + 48 frames: the way down is all but done
    EXPECT_NEAR(p->transform().position().y, 5.0f, 0.05f);
}

// Each half is measured from where it begins, so the platform does not return to its start: 0, 3,
// 2, 5, 4, a gain of 2 per full cycle.
TEST_F(CourseTest, BobbingWaitsItsDelayAndDriftsWithUnequalLimits) {
    auto* p = Piece<HoveringPlatformController>();
    p->upperLimit = 3;
    p->lowerLimit = 1;
    p->delay = 0.5f;
    // 30 frames are exactly the 0.5 s delay, and the platform has not moved yet.
    runner.Advance(30);
    EXPECT_EQ(p->transform().position().y, 0.0f);
    // The wait ends on frame 31; then four halves of 60 frames each, +3 / -1 measured
    // from where each half starts: 4 higher after frame 271.
    runner.Advance(241);
    EXPECT_NEAR(p->transform().position().y, 4.0f, 1e-3f);
}

TEST_F(CourseTest, SpinningPlatformFollowsDirectionAndNeverBobsWithoutYoyo) {
    struct Case {
        float direction;
        bool horizontal;
        float expectedDegrees;
    } cases[] = {{1, false, 90}, {-1, false, -90}, {0, false, 0}, {1, true, 90}};
    for (const Case& c : cases) {
        auto* p = Piece<RotatingPlatformController>({0, 2, 0});
        p->rotateSpeed = 90;
        p->direction = c.direction;
        p->rotateHorizontal = c.horizontal;
        p->upperLimit = 5;  // ignored: yoyo is off
        p->lowerLimit = 5;
        const glm::quat start = p->transform().rotation();
        // 61 frames, of which 60 turn the platform: 90 degrees per second for one second.
        runner.AdvanceSeconds(1.0 + kFrame);  // the first frame only starts it
        // Horizontal spin turns about the y axis, the other kind about z.
        const glm::vec3 axis = c.horizontal ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
        const glm::quat expected = glm::angleAxis(glm::radians(c.expectedDegrees), axis) * start;
        // A quaternion and its negative are the same rotation, so the absolute dot product is
        // compared with 1.
        EXPECT_NEAR(std::abs(glm::dot(p->transform().rotation(), expected)), 1.0f, 1e-3f)
            << "direction " << c.direction;
        EXPECT_EQ(p->transform().position().y, 2.0f);
        // Removed so that the next case runs with its own platform alone.
        world.Destroy(&p->gameObject());
    }
}

TEST_F(CourseTest, PiecesOnGameTimeStandStillWhenTimeIsFrozen) {
    auto* spin = Piece<RotatingPlatformController>();
    spin->rotateSpeed = 90;
    spin->direction = 1;
    auto* bob = Piece<HoveringPlatformController>();
    bob->upperLimit = 1;
    bob->lowerLimit = 1;
    // Both pieces get under way first; otherwise standing still afterwards would prove nothing.
    runner.Advance(10);
    Time::SetTimeScale(0.0f);
    const glm::quat r = spin->transform().rotation();
    const glm::vec3 p = bob->transform().position();
    runner.AdvanceSeconds(2.0);
    EXPECT_EQ(spin->transform().rotation(), r);
    EXPECT_EQ(bob->transform().position(), p);
}

TEST_F(CourseTest, FinishLineJumpsBetweenItsMarkersEveryTenSeconds) {
    GameObject* a = world.CreateObject("start");
    a->transform().SetPosition({100, 0, -3});
    GameObject* b = world.CreateObject("end");
    b->transform().SetPosition({100, 0, 3});
    auto* line = Piece<FinishLine>();
    auto* trail = line->gameObject().AddComponent<TrailRenderer>();
    line->time = 2.5f;
    line->trailRenderer.Reset(trail);
    line->startT.Reset(&a->transform());
    line->endT.Reset(&b->transform());
    // The first frame already makes a jump, to the end marker, and hands the line's time to the
    // trail. Each further ten seconds swaps the marker.
    runner.Advance(1);
    EXPECT_FLOAT_EQ(trail->time, 2.5f);
    EXPECT_EQ(line->transform().position(), b->transform().position());
    runner.AdvanceSeconds(10.0);
    EXPECT_EQ(line->transform().position(), a->transform().position());
    runner.AdvanceSeconds(10.0);
    EXPECT_EQ(line->transform().position(), b->transform().position());
}

class GuideTest : public CourseTest {
  protected:
    // Only builds the guide; the loop's clock starts when the test calls StartLooping, which
    // should come before the first ShownAt.
    GuideLineRendererDrawLoop* MakeGuide(std::vector<glm::vec2> points) {
        World::BuildScope scope(world);
        GameObject* o = world.CreateObject("guide");
        o->AddComponent<RectTransform>();
        line = o->AddComponent<UILineRenderer>();
        auto* g = o->AddComponent<GuideLineRendererDrawLoop>();
        g->uILineRenderer.Reset(line);
        g->positions = std::move(points);
        return g;
    }
    // Points shown after t seconds from the start of the loop.
    size_t ShownAt(double t) {
        // The time counts from the first call, not from the previous one, so calls must go
        // forward: a time already passed steps nothing and returns the present count.
        // ShownAt(0.58) runs 35 frames, and ShownAt(0.62) after it only 3 more.
        while (static_cast<double>(frames) * kFrame < t) {
            runner.Step(kFrame);
            ++frames;
        }
        return line->points.size();
    }
    UILineRenderer* line = nullptr;
    long frames = 0;
};

TEST_F(GuideTest, ThreePointsDrawAtSixSevenEightTenthsAndHoldUntilOnePointNine) {
    auto* g = MakeGuide({{0, 0}, {10, 0}, {20, 5}});
    g->StartLooping();
    EXPECT_EQ(ShownAt(0.58), 0u);
    EXPECT_EQ(ShownAt(0.62), 1u);
    EXPECT_EQ(ShownAt(0.72), 2u);
    EXPECT_EQ(ShownAt(0.82), 3u);
    EXPECT_EQ(ShownAt(1.88), 3u);  // the whole stroke stays up for 1.1 s
    EXPECT_EQ(ShownAt(1.92), 1u);  // then the first point alone, and over again
    EXPECT_EQ(ShownAt(2.02), 2u);
}

TEST_F(GuideTest, DeactivatingTheGuideEndsTheAnimationForGood) {
    auto* g = MakeGuide({{0, 0}, {10, 0}, {20, 5}});
    g->StartLooping();
    EXPECT_EQ(ShownAt(0.72), 2u);
    g->gameObject().SetActive(false);
    g->gameObject().SetActive(true);
    // A loop still running would have all three points up at 3.0 s, in the hold of its second
    // round. Two points mean it stopped where it was, and that reactivating neither resumes it nor
    // clears the line.
    EXPECT_EQ(ShownAt(3.0), 2u);
}

// Five seconds cover several rounds' worth of time, so a stroke with no first point must not trip
// the loop at its start or when it would begin again.
TEST_F(GuideTest, EmptyStrokeDrawsNothing) {
    auto* g = MakeGuide({});
    g->StartLooping();
    EXPECT_EQ(ShownAt(5.0), 0u);
}

}  // namespace
