// Clocks, routines and their waits, physics step counting and tweens.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/World.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"

using namespace engine;

namespace {

// One frame at 60 per second, for the tests that state the frame length themselves.
constexpr double kFrame = 1.0 / 60.0;

// Counts physics steps, and is the component that the tests start their routines on.
struct Host : Component {
    int steps = 0;
    void OnPhysicsStep() override { ++steps; }
};

class TimeTest : public ::testing::Test {
  protected:
    // The order of these members matters: runner is built from world, and host is created in it,
    // so world has to be constructed first and destroyed last.
    World world;
    FrameRunner runner{world};
    Host* host = world.CreateObject("host")->AddComponent<Host>();
};

// The wait is taken by value so that it lives in the coroutine's own frame across the suspension.
// The flag is a pointer and must outlive the routine.
Routine WaitThenMark(WaitForSeconds wait, bool* done) {
    co_await wait;
    *done = true;
}

Routine WaitRealThenMark(WaitForSecondsRealtime wait, bool* done) {
    co_await wait;
    *done = true;
}

TEST_F(TimeTest, GameTimeWaitStandsStillAtTimeScaleZero) {
    bool done = false;
    Time::SetTimeScale(0.0f);
    host->StartRoutine(WaitThenMark({5.0f}, &done));
    runner.AdvanceSeconds(30.0);
    EXPECT_FALSE(done);
    Time::SetTimeScale(1.0f);
    runner.AdvanceSeconds(4.9);
    EXPECT_FALSE(done);
    // Game time is now 5.1 s, past the 5 s asked for. The 30 s spent at scale zero counted for
    // nothing.
    runner.AdvanceSeconds(0.2);
    EXPECT_TRUE(done);
}

TEST_F(TimeTest, RealTimeWaitRunsAtTimeScaleZero) {
    bool done = false;
    Time::SetTimeScale(0.0f);
    host->StartRoutine(WaitRealThenMark({0.5f}, &done));
    // 0.5 s is 30 frames. 29 fall short at 0.483 s, and the two that follow leave one frame spare
    // for rounding.
    runner.Advance(29, kFrame);
    EXPECT_FALSE(done);
    runner.Advance(2, kFrame);
    EXPECT_TRUE(done);
}

TEST_F(TimeTest, WaitsResumeOnTheFrameTheirTimeIsReached) {
    // 0.5 s then 0.1 s: the routine goes on at 0.6 s, i.e. after 36 frames of 1/60 s.
    int marks = 0;
    // The lambda captures nothing and takes a pointer instead, because captures stay in the lambda
    // object while parameters are copied into the coroutine's frame.
    auto r = [](int* m) -> Routine {
        co_await WaitForSeconds{0.5f};
        ++*m;
        co_await WaitForSeconds{0.1f};
        ++*m;
    };
    host->StartRoutine(r(&marks));
    runner.Advance(29);
    EXPECT_EQ(marks, 0);
    runner.Advance(1);
    EXPECT_EQ(marks, 1);
    // The second wait counts from frame 30: five more frames reach 0.583 s, and the sixth reaches
    // 0.6 s.
    runner.Advance(5);
    EXPECT_EQ(marks, 1);
    runner.Advance(1);
    EXPECT_EQ(marks, 2);
}

TEST_F(TimeTest, RoutineEndsWhenItsObjectIsDeactivated) {
    int ticks = 0;
    auto r = [](int* t) -> Routine {
        for (;;) {
            co_await WaitFrames{1};
            ++*t;
        }
    };
    host->StartRoutine(r(&ticks));
    runner.Advance(3);
    // The routine is already at its first wait when StartRoutine returns, so each of the three
    // frames gives one tick.
    EXPECT_EQ(ticks, 3);
    host->gameObject().SetActive(false);
    runner.Advance(3);
    host->gameObject().SetActive(true);
    runner.Advance(3);
    EXPECT_EQ(ticks, 3);  // reactivation does not resume it
}

TEST_F(TimeTest, RoutineCanDeactivateItsOwnObject) {
    bool after = false;
    auto r = [](Host* h, bool* a) -> Routine {
        co_await WaitFrames{1};
        // The routine is still running here, and a coroutine may be destroyed only while
        // suspended, so deactivation has to leave its frame alive until the next wait.
        h->gameObject().SetActive(false);
        co_await WaitFrames{1};
        *a = true;
    };
    host->StartRoutine(r(host, &after));
    runner.Advance(5);
    EXPECT_FALSE(after);
    // The routine has to be gone from the world's list, not merely left waiting.
    EXPECT_EQ(world.routines().Count(), 0);
}

TEST_F(TimeTest, NestedRoutineRunsToItsEndFirst) {
    std::vector<int> order;
    auto inner = [](std::vector<int>* o) -> Routine {
        o->push_back(1);
        co_await WaitFrames{2};
        o->push_back(2);
    };
    // `inner` is captured, so the running coroutine reads it from this lambda object, which has to
    // stay alive until the routine ends.
    auto outer = [inner](std::vector<int>* o) -> Routine {
        co_await inner(o);
        o->push_back(3);
    };
    host->StartRoutine(outer(&order));
    // No frame has run yet: starting the outer routine carries straight on into the inner one up
    // to its first wait.
    EXPECT_EQ(order, std::vector<int>{1});
    runner.Advance(2);
    // The outer routine goes on in the frame in which the inner one ends; a frame's delay would
    // leave the 3 missing.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(TimeTest, EndOfFrameWaitResumesInTheSameFrame) {
    int resumedFrame = -1;
    auto r = [](int* f) -> Routine {
        co_await WaitForEndOfFrame{};
        *f = static_cast<int>(Time::frameCount());
    };
    struct Starter : Component {
        std::function<void()> fn;
        void OnFrame() override {
            if (fn) fn();
            // Cleared after the call, so the routine is started once, in the first frame.
            fn = nullptr;
        }
    };
    auto* s = world.CreateObject("s")->AddComponent<Starter>();
    s->fn = [&] { s->StartRoutine(r(&resumedFrame)); };
    runner.Advance(2);
    // Two frames were run, so a wait that slipped into the next frame would give 2 here.
    EXPECT_EQ(resumedFrame, 1);
}

TEST_F(TimeTest, PhysicsStepsFollowGameTime) {
    runner.AdvanceSeconds(1.0, 0.02);
    EXPECT_EQ(host->steps, 50);
    Time::SetTimeScale(0.0f);
    runner.AdvanceSeconds(1.0, 0.02);
    EXPECT_EQ(host->steps, 50);
    Time::SetTimeScale(0.5f);
    runner.AdvanceSeconds(1.0, 0.02);
    // At half speed one real second is 0.5 s of game time, which adds 25 steps of 0.02 s to the
    // earlier 50.
    EXPECT_EQ(host->steps, 75);
}

TEST_F(TimeTest, ClocksAndFrameCounter) {
    Time::SetTimeScale(0.5f);
    runner.Advance(60, kFrame);
    EXPECT_EQ(Time::frameCount(), 60);
    EXPECT_NEAR(Time::unscaledTime(), 1.0, 1e-9);
    EXPECT_NEAR(Time::time(), 0.5, 1e-6);
    // Each frame of 1/60 s counts as 1/120 s of game time.
    EXPECT_NEAR(Time::deltaTime(), 0.5 / 60.0, 1e-7);
}

// The program's loop on the stepped clock: every frame is one frame of game and real time, and a
// real-time wait ends on its frame, however long the frames really took. Paced, the same frames
// also keep to the wall clock.
TEST(SteppedClockTest, EveryFrameIsOneFrameOfGameAndRealTime) {
    for (const bool paced : {false, true}) {
        SCOPED_TRACE(paced ? "paced" : "flat out");
        World w;
        FrameRunner run(w);
        Host* counted = w.CreateObject("host")->AddComponent<Host>();
        bool done = false;
        counted->StartRoutine(WaitRealThenMark({0.25f}, &done));
        SteppedClock clock(kFrame, paced);
        w.targetFrameRate = paced ? 60 : 0;
        std::vector<float> deltas;
        WallClock wall;
        const double startedAt = wall.Now();
        run.Run(
            clock,
            [&] {
                // The callback also runs before the first frame, when there is no frame length to
                // record yet.
                if (w.clock().frameCount > 0) deltas.push_back(Time::unscaledDeltaTime());
                // 0.25 s is 15 frames, so the flag must be unset up to frame 14 and set from frame
                // 15 on.
                EXPECT_EQ(done, w.clock().frameCount >= 15) << w.clock().frameCount;
                return true;
            },
            30);
        const double took = wall.Now() - startedAt;
        EXPECT_EQ(w.clock().frameCount, 30);
        EXPECT_NEAR(w.clock().unscaledTime, 0.5, 1e-9);
        EXPECT_NEAR(w.clock().time, 0.5, 1e-6);
        EXPECT_EQ(counted->steps, 25);  // 0.5 s of 0.02 s physics steps
        for (float d : deltas)
            EXPECT_FLOAT_EQ(d, static_cast<float>(kFrame));
        if (paced) {
            // There is no upper limit, so a slow machine cannot fail this. 29 waits take 0.483 s,
            // less 10 ms of slack.
            EXPECT_GE(took, 29 * kFrame - 0.01);  // 29 frame waits, never sooner
        }
    }
}

TEST_F(TimeTest, TweenRunsOnItsClockAndCompletes) {
    // Starts outside the tween's 0 to 10, so a tween that never wrote a value would be noticed.
    float value = -1.0f;
    bool completed = false;
    Time::SetTimeScale(0.0f);
    Tweens::Value(0.0f, 10.0f, 1.0f, [&](float v) { value = v; })
        .SetRealTime()
        .SetEase(Ease::Linear)
        .OnComplete([&] { completed = true; });
    runner.Advance(30);  // made before the first frame: moves from frame 1 on
    EXPECT_NEAR(value, 5.0f, 0.01f);
    EXPECT_FALSE(completed);
    runner.Advance(30);
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_TRUE(completed);
}

TEST_F(TimeTest, GameTimeTweenHoldsAtTimeScaleZero) {
    GameObject* o = world.CreateObject("mover");
    Tweens::Move(*o, glm::vec3(0, 4, 0), 1.0f);
    Time::SetTimeScale(0.0f);
    runner.Advance(120);
    EXPECT_EQ(o->transform().position().y, 0.0f);
    Time::SetTimeScale(1.0f);
    // Two frames more than the 60 the move takes. The height must still be 4, so the extra time
    // may not carry it past its target.
    runner.Advance(62);
    EXPECT_FLOAT_EQ(o->transform().position().y, 4.0f);
}

TEST_F(TimeTest, TweenStopsSafelyWhenTargetDies) {
    GameObject* o = world.CreateObject("mover");
    bool completed = false;
    Tweens::Move(*o, glm::vec3(5, 0, 0), 1.0f).OnComplete([&] { completed = true; });
    runner.Advance(10);
    world.Destroy(o);
    // Together with the 10 frames before, this is well past the tween's 60, so a tween still alive
    // would have completed.
    runner.Advance(100);
    EXPECT_FALSE(completed);
    EXPECT_EQ(world.tweens().Count(), 0);
}

TEST(EaseTest, CurvesStartAndEndWhereTheyShould) {
    // OutBack leaves the range 0 to 1 on its way, yet like the others it must come back to exactly
    // its end value, or a finished tween would stop beside its target.
    for (Ease e : {Ease::Linear, Ease::OutQuad, Ease::OutBack, Ease::OutBounce, Ease::InOutQuad}) {
        EXPECT_NEAR(EaseValue(e, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(EaseValue(e, 1.0f), 1.0f, 1e-6f);
    }
    // OutQuad is 1 - (1 - t)², which at 0.5 gives 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(EaseValue(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_GT(EaseValue(Ease::OutBack, 0.7f), 1.0f);  // overshoots
}

}  // namespace
