#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/time/Routine.h"
#include "engine/tween/Tween.h"

namespace engine {

// An engine subsystem that takes part in the frame (input, physics, canvas,
// rendering). Hooks run at the points given in engine/core/FrameLoop.h.
class FrameSystem {
  public:
    virtual ~FrameSystem() = default;
    virtual void BeginFrame() {}           // read input
    virtual void PhysicsStep(float dt) {}  // after every component's OnPhysicsStep
    virtual void Canvas() {}               // lay out the canvas
    virtual void Render() {}               // draw
    virtual void EndFrame() {}             // after end-of-frame routines
};

// A scene of the build list: index 0 is the loading scene, 1 and up the levels.
struct SceneInfo {
    std::string name;
    std::function<void(class World&)> build;
};

struct ClockState {
    double time = 0.0;          // scaled
    double unscaledTime = 0.0;  // real
    double fixedTime = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    long long frameCount = 0;
    double physicsAccumulator = 0.0;
    bool inPhysicsStep = false;
};

// The running game: every scene object, the scenes, the clocks, the routines
// and tweens, and the frame. One world is current at a time (the last one
// made); game code reaches it through World::Current() and the free functions
// below.
class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static bool HasCurrent();

    // --- objects ---
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Makes a fresh copy of a template; position and rotation are world values
    // (the template's own when not given).
    GameObject* Instantiate(const Template& tmpl, std::optional<glm::vec3> position = std::nullopt,
                            std::optional<glm::quat> rotation = std::nullopt,
                            Transform* parent = nullptr);
    // Destroys the object (and its children) at the end of this frame, or at the
    // end of the first frame at least delay seconds of game time later.
    void Destroy(GameObject* object, float delay = 0.0f);
    void Destroy(Component* component, float delay = 0.0f);
    // Marks a root object (with its children) to survive scene loads.
    void DontDestroyOnLoad(GameObject* object);

    template <typename T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& o : objects_) {
            if (o->pendingDestroy_ || (!includeInactive && !o->activeInHierarchy_)) continue;
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& o : objects_) {
            if (o->pendingDestroy_ || (!includeInactive && !o->activeInHierarchy_)) continue;
            for (T* t : o->GetComponents<T>())
                out.push_back(t);
        }
        return out;
    }
    // First active object with this name (or inactive too).
    GameObject* Find(const std::string& name, bool includeInactive = false) const;
    int ObjectCount() const { return static_cast<int>(objects_.size()); }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // Groups creations: objects and components made inside a build get OnCreate
    // and OnEnable only when the outermost build ends. Templates and scenes use it.
    void BeginBuild();
    void EndBuild();
    struct BuildScope {
        explicit BuildScope(World& w) : world(w) { world.BeginBuild(); }
        ~BuildScope() { world.EndBuild(); }
        World& world;
    };

    // --- scenes ---
    void SetScenes(std::vector<SceneInfo> scenes);
    // Loads a scene at the end of this frame.
    void LoadScene(int buildIndex);
    // Loads a scene now; for start-up and tests, outside a frame.
    void LoadSceneNow(int buildIndex);
    int activeSceneIndex() const { return activeScene_; }
    int sceneCount() const { return static_cast<int>(scenes_.size()); }
    int pendingSceneLoad() const { return pendingScene_; }

    // --- time, routines, tweens ---
    ClockState& clock() { return clock_; }
    const ClockState& clock() const { return clock_; }
    RoutineScheduler& routines() { return routines_; }
    TweenSystem& tweens() { return tweens_; }
    // The frame-rate cap that the wall-clock runner keeps (0 = none).
    int targetFrameRate = 0;
    bool screenNeverSleeps = false;

    // --- the outside world ---
    // Queues work for the main loop; safe from any thread. Runs at the start of
    // the next frame, after input.
    void Post(std::function<void()> work);
    // The app goes to the background (true) or comes back (false). Every live
    // component hears OnAppPause at the start of the next frame.
    void SetAppPaused(bool paused);
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    void AddSystem(FrameSystem* system);
    void RemoveSystem(FrameSystem* system);

    // --- the frame ---
    // Runs one frame that took realDelta seconds of wall-clock time.
    void RunFrame(double realDelta);

    // Component bookkeeping, called by GameObject and Component.
    void ActivateComponent(Component& c);
    void DeactivateComponent(Component& c);

  private:
    friend class GameObject;

    struct PendingDestroy {
        Ref<GameObject> object;
        Ref<Component> component;
        double due;
    };

    void RunStarts();
    // Every live, started component not marked idle for `skipIdle` (Component::Idle bits).
    template <typename F>
    void ForEachLiveComponent(unsigned char skipIdle, F&& f);
    void ProcessDestroys();
    void ProcessSceneLoad();
    void DestroyNow(GameObject* object);
    void DestroyNowBatch(const std::vector<GameObject*>& roots);
    void DestroyComponentNow(Component* c);
    void DrainPosted();

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> buildList_;
    int buildDepth_ = 0;
    unsigned long long nextObjectId_ = 1;
    std::vector<Ref<Component>> pendingStarts_;
    std::vector<PendingDestroy> pendingDestroys_;
    std::vector<SceneInfo> scenes_;
    int activeScene_ = -1;
    int pendingScene_ = -1;
    ClockState clock_;
    RoutineScheduler routines_;
    TweenSystem tweens_;
    std::vector<FrameSystem*> systems_;
    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
    std::vector<bool> pauseEvents_;
    bool quitRequested_ = false;
    World* previous_ = nullptr;
};

// Shorthands on the current world.
GameObject* Instantiate(const Template& tmpl, std::optional<glm::vec3> position = std::nullopt,
                        std::optional<glm::quat> rotation = std::nullopt,
                        Transform* parent = nullptr);
void Destroy(GameObject* object, float delay = 0.0f);
void Destroy(Component* component, float delay = 0.0f);
void DontDestroyOnLoad(GameObject* object);

struct SceneManager {
    static void LoadScene(int buildIndex) { World::Current().LoadScene(buildIndex); }
    static int GetActiveSceneIndex() { return World::Current().activeSceneIndex(); }
    static int sceneCountInBuildSettings() { return World::Current().sceneCount(); }
};

}  // namespace engine
