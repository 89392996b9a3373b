// Life cycle of scene objects and components: call order, activation,
// destruction, templates and scene loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/FrameLoop.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Points to the running test's list and is null between tests, so recorders can write to it
// without being handed a reference.
std::vector<std::string>* g_calls = nullptr;

// Writes each hook it receives as name.hook, so a test can compare the calls of several components
// as one ordered list.
class Recorder : public Component {
  public:
    explicit Recorder(std::string n = "r") : name(std::move(n)) {}
    std::string name;
    int frames = 0;
    void Note(const char* what) {
        if (g_calls) g_calls->push_back(name + "." + what);
    }
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnFirstFrame() override { Note("first"); }
    void OnPhysicsStep() override { Note("step"); }
    void OnFrame() override {
        ++frames;
        Note("frame");
    }
    void OnAfterFrame() override { Note("after"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    void OnAppPause(bool p) override { Note(p ? "pause" : "resume"); }
};

class LifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override { g_calls = &calls; }
    // Runs before the fixture's members are destroyed, so hooks called while the world goes away
    // are not recorded.
    void TearDown() override { g_calls = nullptr; }
    std::vector<std::string> calls;
    // The runner works on this world, so the world is declared first and outlives it.
    World world;
    FrameRunner runner{world};
};

TEST_F(LifecycleTest, CallsComeInOrderWithinAFrame) {
    GameObject* o = world.CreateObject("a");
    o->AddComponent<Recorder>("a");
    // 0.02 s frames: exactly one physics step each.
    runner.Step(0.02);
    runner.Step(0.02);
    // Create, enable and first appear once in the whole list. The second frame brings only the
    // step, the frame and the after-frame call.
    std::vector<std::string> expected = {"a.create", "a.enable", "a.first", "a.step", "a.frame",
                                         "a.after",  "a.step",   "a.frame", "a.after"};
    EXPECT_EQ(calls, expected);
}

TEST_F(LifecycleTest, InactiveObjectGetsNothingUntilActivated) {
    GameObject* o = world.CreateObject("a");
    // This has to come before AddComponent. On an active object the component would get its create
    // and enable calls at once.
    o->SetActive(false);
    auto* r = o->AddComponent<Recorder>("a");
    runner.Advance(3);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(r->frames, 0);
    o->SetActive(true);
    // Activation itself makes these two calls, before any frame runs. The first-frame call waits
    // for the next step.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.create", "a.enable"}));
    runner.Step(1.0 / 60.0);
    EXPECT_EQ(calls[2], "a.first");
    EXPECT_EQ(r->frames, 1);
}

TEST_F(LifecycleTest, ChildOfInactiveParentIsInactiveInHierarchy) {
    GameObject* parent = world.CreateObject("p");
    GameObject* child = world.CreateObject("c", &parent->transform());
    child->AddComponent<Recorder>("c");
    parent->SetActive(false);
    // The child's own switch stays on, and only its effective state follows the parent. That is
    // why switching the parent back on is enough to enable the child again.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    // No frame has run, so the hook was called from within SetActive.
    EXPECT_EQ(calls.back(), "c.disable");
    parent->SetActive(true);
    EXPECT_EQ(calls.back(), "c.enable");
}

TEST_F(LifecycleTest, BuildRunsCreateAfterTheWholeTreeExists) {
    // Records in OnCreate whether the reference was already set, which is the only moment this
    // test is about.
    struct Peer : Component {
        Ref<GameObject> other;
        bool sawOther = false;
        void OnCreate() override { sawOther = static_cast<bool>(other); }
    };
    Peer* peer = nullptr;
    {
        // Holds the create calls back until the closing brace. Without it OnCreate would run
        // inside AddComponent, before b exists.
        World::BuildScope scope(world);
        GameObject* a = world.CreateObject("a");
        peer = a->AddComponent<Peer>();
        GameObject* b = world.CreateObject("b");
        peer->other.Reset(b);  // set after AddComponent, as a scene builder does
    }
    EXPECT_TRUE(peer->sawOther);
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameAndRefsSeeIt) {
    GameObject* o = world.CreateObject("a");
    o->AddComponent<Recorder>("a");
    Ref<GameObject> ref(o);
    // A reference to a component is held as well, because it must go empty together with its
    // object.
    Ref<Recorder> comp(o->GetComponent<Recorder>());
    runner.Step(1.0 / 60.0);
    // Called between two frames, so the object lives through the next step and goes at its end.
    world.Destroy(o);
    EXPECT_TRUE(ref);  // still there until the end of the frame
    runner.Step(1.0 / 60.0);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(comp);
    EXPECT_TRUE(ref.IsDestroyed());
    EXPECT_EQ(calls.back(), "a.destroy");
}

TEST_F(LifecycleTest, DelayedDestroyWaitsGameTime) {
    GameObject* o = world.CreateObject("a");
    Ref<GameObject> ref(o);
    world.Destroy(o, 0.5f);
    // 0.5 s is 30 frames at 60 per second. After 29 frames, 0.483 s, the object must still exist,
    // and after 31, 0.517 s, it must be gone. The 30th is not checked, because rounding could put
    // it on either side.
    runner.Advance(29, 1.0 / 60.0);
    EXPECT_TRUE(ref);
    runner.Advance(2, 1.0 / 60.0);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyingParentTakesChildren) {
    GameObject* p = world.CreateObject("p");
    GameObject* c = world.CreateObject("c", &p->transform());
    c->AddComponent<Recorder>("c");
    Ref<GameObject> child(c);
    // Only the parent is named. The child and its component have to follow, including the destroy
    // call.
    world.Destroy(p);
    runner.Step(1.0 / 60.0);
    EXPECT_FALSE(child);
    EXPECT_EQ(calls.back(), "c.destroy");
}

TEST_F(LifecycleTest, TemplatesMakeIndependentCopies) {
    struct Counter : Component {
        int value = 0;
    };
    // A template is a name and a function that builds onto a fresh root, so anything the copies
    // have in common comes from running it.
    Template tmpl{"thing", [](GameObject& root) {
                      root.AddComponent<Counter>()->value = 7;
                      root.GetComponent<Counter>();
                  }};
    GameObject* a = world.Instantiate(tmpl, glm::vec3(1, 2, 3));
    GameObject* b = world.Instantiate(tmpl);
    // Changed after both copies exist: b must still hold the 7 from the builder, which it would
    // not if they shared the component.
    a->GetComponent<Counter>()->value = 1;
    EXPECT_EQ(b->GetComponent<Counter>()->value, 7);
    EXPECT_EQ(a->name(), "thing");
    EXPECT_EQ(a->transform().position(), glm::vec3(1, 2, 3));
    EXPECT_NE(a, b);
}

TEST_F(LifecycleTest, SceneLoadSparesSurvivorsOnly) {
    // The scene builders fill these in, so the references outlive the scene and can tell what
    // became of its objects.
    Ref<GameObject> keep, drop;
    int secondBuilt = 0;
    world.SetScenes({{"zero",
                      [&](World& w) {
                          keep.Reset(w.CreateObject("keep"));
                          // The mark is set while scene zero is being built and must still count
                          // when scene one replaces it.
                          w.DontDestroyOnLoad(keep.Get());
                          drop.Reset(w.CreateObject("drop"));
                      }},
                     {"one", [&](World& w) {
                          ++secondBuilt;
                          w.CreateObject("new");
                      }}});
    // This form loads at once, as the next check shows, while LoadScene only asks for the change.
    world.LoadSceneNow(0);
    EXPECT_EQ(world.activeSceneIndex(), 0);
    world.LoadScene(1);
    EXPECT_TRUE(drop);  // loads take effect at the end of the frame
    runner.Step(1.0 / 60.0);
    EXPECT_EQ(world.activeSceneIndex(), 1);
    EXPECT_TRUE(keep);
    EXPECT_FALSE(drop);
    // The builder ran once in total, so neither SetScenes nor the load of scene zero ran it early.
    EXPECT_EQ(secondBuilt, 1);
    EXPECT_NE(world.Find("new"), nullptr);
}

TEST_F(LifecycleTest, AppPauseReachesLiveComponents) {
    GameObject* o = world.CreateObject("a");
    o->AddComponent<Recorder>("a");
    runner.Step(1.0 / 60.0);
    // Drops the start-up calls, so the pause and resume calls can be checked at the front of the
    // list.
    calls.clear();
    // Both changes come before the next frame. They must still arrive as two calls in order and
    // not cancel each other out.
    world.SetAppPaused(true);
    world.SetAppPaused(false);
    runner.Step(1.0 / 60.0);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "a.pause");
    EXPECT_EQ(calls[1], "a.resume");
}

// Components that do nothing in a frame are passed over; that must never cost
// a component with hooks a call: one added later to such an object, one
// enabled only later, or one that only overrides some hooks.
class Quiet : public Component {};
// Overrides one hook and writes nothing to the call list, so the list in the next test belongs to
// the recorder alone.
class FrameOnly : public Component {
  public:
    int frames = 0;
    void OnFrame() override { ++frames; }
};

TEST_F(LifecycleTest, HooksReachEveryComponentThatHasThemAmongIdleOnes) {
    GameObject* o = world.CreateObject("quiet");
    o->AddComponent<Quiet>();
    o->AddComponent<Quiet>();
    auto* early = o->AddComponent<FrameOnly>();
    auto* late = o->AddComponent<FrameOnly>();
    // Disabled before the first frame, so this component first becomes eligible for frames after
    // the idle ones have been sorted out.
    late->SetEnabled(false);
    GameObject* idle = world.CreateObject("idle");
    idle->AddComponent<Quiet>();
    for (int i = 0; i < 3; ++i)
        runner.Step(0.02);  // the idle object and the quiet components are marked by now
    // The object had nothing to do for three frames. Adding a component with hooks must bring it
    // back among the objects that get calls.
    auto* added = idle->AddComponent<Recorder>("added");
    late->SetEnabled(true);
    for (int i = 0; i < 2; ++i)
        runner.Step(0.02);
    // early ran in all 3 + 2 frames, while late and added got only the 2 after they were enabled
    // or added.
    EXPECT_EQ(early->frames, 5);
    EXPECT_EQ(late->frames, 2);
    EXPECT_EQ(added->frames, 2);
    const std::vector<std::string> expected = {"added.create", "added.enable", "added.first",
                                               "added.step",   "added.frame",  "added.after",
                                               "added.step",   "added.frame",  "added.after"};
    EXPECT_EQ(calls, expected);
}

TEST_F(LifecycleTest, DisabledComponentSkipsFramesButObjectStays) {
    GameObject* o = world.CreateObject("a");
    auto* r = o->AddComponent<Recorder>("a");
    runner.Step(1.0 / 60.0);
    r->SetEnabled(false);
    EXPECT_EQ(calls.back(), "a.disable");
    runner.Advance(2);
    // One frame ran before the component was disabled, and the two after it must not count.
    EXPECT_EQ(r->frames, 1);
}

}  // namespace
