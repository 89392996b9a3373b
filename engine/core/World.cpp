/*
 * Owns the scene objects and drives them through their callbacks, one frame per RunFrame call.
 * Objects created inside a build scope are gathered in a list and activated when the outermost
 * scope closes; activation queues components for OnFirstFrame, and the per-frame hooks reach only
 * those already started. Destroy and LoadScene just record a request, which RunFrame carries out
 * after its last hook, when no loop over the object list is running. Work from other threads comes
 * in through a mutex-guarded queue, emptied near the start of a frame.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <stdexcept>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/core/Log.h"
#include "engine/time/Time.h"

namespace engine {
namespace {
World* g_current = nullptr;
// Repeated sums of deltas can land a hair under a whole step, as ten times 0.1 gives
// 0.9999999999999999 in doubles; the slack lets that step run now instead of a frame late.
constexpr double kStepSlack = 1e-9;
}  // namespace

World::World() {
    previous_ = g_current;
    g_current = this;
}

World::~World() {
    // Tear everything down with the usual callbacks, while this world is current.
    World* before = g_current;
    // Callbacks that go through World::Current() must reach this world during its teardown, even
    // if a newer one is current.
    g_current = this;
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (!o->transform().parent()) roots.push_back(o.get());
    DestroyNowBatch(roots);
    routines_.StopAll();
    tweens_.Clear();
    // Frees what the batch did not, such as objects that OnDestroy callbacks made during the
    // teardown.
    objects_.clear();
    g_current = (before == this) ? previous_ : before;
}

World& World::Current() {
    if (!g_current) throw std::logic_error("no engine world exists");
    return *g_current;
}

bool World::HasCurrent() {
    return g_current != nullptr;
}

// ---------------------------------------------------------------- objects

GameObject* World::CreateObject(std::string name, Transform* parent) {
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = obj.get();
    raw->id_ = nextObjectId_++;
    // While this flag is set, ActivateComponent returns at once, so no callback sees a half-built
    // object.
    raw->building_ = buildDepth_ > 0;
    objects_.push_back(std::move(obj));
    if (raw->building_) buildList_.push_back(raw);
    // Keeps the local defaults (position 0, no rotation, scale 1), so the new object sits exactly
    // on its parent.
    if (parent) raw->transform().SetParent(parent, false);
    return raw;
}

GameObject* World::Instantiate(const Template& tmpl, std::optional<glm::vec3> position,
                               std::optional<glm::quat> rotation, Transform* parent) {
    // The scope stays open through parenting and placing, so OnCreate already sees the final
    // position. If it is the outermost, the callbacks run on return, before the caller has the
    // pointer.
    BuildScope scope(*this);
    GameObject* root = CreateObject(tmpl.name);
    if (tmpl.build) tmpl.build(*root);
    if (parent) root->transform().SetParent(parent, true);
    if (position) root->transform().SetPosition(*position);
    if (rotation) root->transform().SetRotation(*rotation);
    return root;
}

void World::BeginBuild() {
    ++buildDepth_;
}

void World::EndBuild() {
    // Only the outermost end goes on: an Instantiate inside a scene build takes the depth from 1
    // to 2, and its own end brings it back to 1 and stops here.
    if (--buildDepth_ > 0) return;
    std::vector<GameObject*> built;
    // Callbacks below may open builds of their own, which fill and empty buildList_ again; the
    // swap keeps this loop's list apart from theirs.
    built.swap(buildList_);
    // All flags are cleared before the first callback, so a callback can activate components on
    // any other object of the same build.
    for (GameObject* o : built)
        o->building_ = false;
    for (GameObject* o : built) {
        if (o->pendingDestroy_ || !o->activeInHierarchy_) continue;
        // Goes by index and reads the size anew each time, since a callback may add components to
        // this very object or deactivate it.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            if (!o->activeInHierarchy_) break;
            Component& c = *o->components_[i];
            if (!c.pendingDestroy_) ActivateComponent(c);
        }
    }
}

void World::ActivateComponent(Component& c) {
    GameObject& o = *c.owner_;
    if (o.building_ || c.pendingDestroy_ || c.destroyed_) return;
    if (!c.created_) {
        // Set before the call, so that a nested activation from within OnCreate cannot run it a
        // second time.
        c.created_ = true;
        c.OnCreate();
    }
    // Tested after OnCreate, which may itself have disabled the component or its object. OnCreate
    // therefore runs once even for a disabled component, while OnEnable waits.
    if (c.enabled_ && o.activeInHierarchy_ && !c.live_ && !c.destroyed_) {
        c.live_ = true;
        c.OnEnable();
        if (!c.started_) pendingStarts_.emplace_back(&c);
    }
}

void World::DeactivateComponent(Component& c) {
    // Pairs OnDisable with an earlier OnEnable: a component that never went live, or is already
    // off, hears nothing.
    if (!c.live_) return;
    c.live_ = false;
    c.OnDisable();
}

void World::Destroy(GameObject* object, float delay) {
    if (!object) return;
    // Without a delay the object drops out of searches and hooks at once, though it is freed only
    // at the end of the frame. With a delay it carries on as normal until due.
    if (delay <= 0.0f && !object->pendingDestroy_) {
        object->pendingDestroy_ = true;
        ++GameObject::destroyingChanges_;
    }
    // The due time is on the scaled clock: a delay of 2 at time 10 falls due at 12, and does not
    // come nearer while the time scale is 0. A negative delay counts as 0.
    pendingDestroys_.push_back({Ref<GameObject>(object), {}, clock_.time + std::max(0.0f, delay)});
}

void World::Destroy(Component* component, float delay) {
    if (!component) return;
    if (delay <= 0.0f) component->pendingDestroy_ = true;
    pendingDestroys_.push_back(
        {{}, Ref<Component>(component), clock_.time + std::max(0.0f, delay)});
}

void World::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // Only whole trees survive; marking a child marks its root.
    object->transform().root()->gameObject().survivesLoads_ = true;
}

GameObject* World::Find(const std::string& name, bool includeInactive) const {
    // The list keeps creation order, so among objects of the same name the oldest match wins.
    for (const auto& o : objects_) {
        if (o->pendingDestroy_ || (!includeInactive && !o->activeInHierarchy_)) continue;
        if (o->name() == name) return o.get();
    }
    return nullptr;
}

void World::DestroyNow(GameObject* object) {
    DestroyNowBatch({object});
}

void World::DestroyNowBatch(const std::vector<GameObject*>& roots) {
    // Callbacks first for every object of every tree, then free them, so an
    // OnDestroy may still look at its neighbours.
    std::vector<GameObject*> all;
    // Walks depth first, parents before children. Children are pushed in reverse so they pop in
    // order: A with children B and C gives A, B, C.
    std::vector<GameObject*> stack;
    for (GameObject* r : roots) {
        if (!r) continue;
        stack.push_back(r);
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            // Keeps each object in the list once, even if the roots repeat or one lies under
            // another.
            if (std::find(all.begin(), all.end(), o) != all.end()) continue;
            all.push_back(o);
            const auto& kids = o->transform().children();
            for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                stack.push_back(&(*it)->gameObject());
        }
    }
    // Everything in the batch is disabled and its routines stopped before the first OnDestroy
    // runs.
    for (GameObject* o : all) {
        o->pendingDestroy_ = true;
        ++GameObject::destroyingChanges_;
        for (size_t i = 0; i < o->components_.size(); ++i)
            DeactivateComponent(*o->components_[i]);
        for (auto& c : o->components_)
            routines_.StopAllOf(c.get());
    }
    for (GameObject* o : all) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            // A component whose OnCreate never ran, for instance on an object that was never
            // active, gets no OnDestroy either.
            if (c.created_ && !c.destroyed_) {
                c.destroyed_ = true;
                c.OnDestroy();
            }
        }
    }
    // Stops routines again, as an OnDestroy may have started some, and drops the life tokens
    // before any memory is freed.
    for (GameObject* o : all) {
        for (auto& c : o->components_) {
            routines_.StopAllOf(c.get());
            c->life_.reset();
        }
        o->life_.reset();
    }
    // Detach the roots from any surviving parent, then free.
    for (GameObject* r : roots)
        if (r && r->transform().parent()) {
            Transform& t = r->transform();
            auto& siblings = t.parent()->children_;
            siblings.erase(std::remove(siblings.begin(), siblings.end(), &t), siblings.end());
            // The parent's count includes the watched transforms of this subtree, so they are
            // taken off as it leaves.
            if (t.watchedBelow_) t.parent()->CountWatched(-t.watchedBelow_);
            t.parent_ = nullptr;
            // The cached matrix was made with the parent's placement in it.
            t.worldKnown_ = false;
        }
    // An empty life token marks what the pass above finished with; objects created by the
    // callbacks still have theirs and stay.
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                  [](const auto& o) { return o->life_ == nullptr; }),
                   objects_.end());
}

void World::DestroyComponentNow(Component* c) {
    // Read first, because the erase at the end frees the component while its owner lives on.
    GameObject* o = c->owner_;
    DeactivateComponent(*c);
    routines_.StopAllOf(c);
    if (c->created_ && !c->destroyed_) {
        c->destroyed_ = true;
        c->OnDestroy();
    }
    c->life_.reset();
    auto& comps = o->components_;
    comps.erase(
        std::remove_if(comps.begin(), comps.end(), [c](const auto& p) { return p.get() == c; }),
        comps.end());
}

void World::ProcessDestroys() {
    // Repeat: an OnDestroy may destroy more.
    for (int round = 0; round < 16 && !pendingDestroys_.empty(); ++round) {
        std::vector<PendingDestroy> due, later;
        for (auto& p : pendingDestroys_)
            (p.due <= clock_.time + 1e-9 ? due : later).push_back(p);
        // Swapped back before any callback runs, so requests made by an OnDestroy join the list
        // and are taken in the next round. What is still due after 16 rounds waits for the next
        // frame.
        pendingDestroys_.swap(later);
        if (due.empty()) break;
        std::vector<GameObject*> roots;
        for (auto& p : due) {
            if (GameObject* o = p.object.Get()) {
                o->pendingDestroy_ = true;
                roots.push_back(o);
            }
        }
        // Drop roots whose ancestor is destroyed too.
        std::vector<GameObject*> top;
        for (GameObject* r : roots) {
            bool covered = false;
            for (GameObject* other : roots)
                if (other != r && r->transform().IsChildOf(&other->transform())) covered = true;
            // An object destroyed twice in one frame appears twice in roots and does not cover
            // itself, so the search in top drops the repeat.
            if (!covered && std::find(top.begin(), top.end(), r) == top.end()) top.push_back(r);
        }
        DestroyNowBatch(top);
        // Components come after objects: one whose object has just been destroyed no longer
        // resolves through its Ref and is skipped.
        for (auto& p : due)
            if (Component* c = p.component.Get()) DestroyComponentNow(c);
    }
}

// ---------------------------------------------------------------- scenes

void World::SetScenes(std::vector<SceneInfo> scenes) {
    scenes_ = std::move(scenes);
}

void World::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        Log::ErrorF("scene {} is not in the build list ({} scenes)", buildIndex, sceneCount());
        return;
    }
    // A later request in the same frame replaces this one.
    pendingScene_ = buildIndex;
}

void World::LoadSceneNow(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= sceneCount()) {
        Log::ErrorF("scene {} is not in the build list ({} scenes)", buildIndex, sceneCount());
        return;
    }
    pendingScene_ = buildIndex;
    ProcessSceneLoad();
}

void World::ProcessSceneLoad() {
    if (pendingScene_ < 0) return;
    const int index = pendingScene_;
    // Cleared first, so a LoadScene called from an OnDestroy or from the new scene's build is kept
    // for the next frame.
    pendingScene_ = -1;
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (!o->transform().parent() && !o->survivesLoads_) roots.push_back(o.get());
    DestroyNowBatch(roots);
    // Set between teardown and build: the old scene's OnDestroy still sees the old index, the new
    // scene's callbacks the new one.
    activeScene_ = index;
    {
        BuildScope scope(*this);
        if (scenes_[index].build) scenes_[index].build(*this);
    }
#if defined(__GLIBC__)
    // What the old scene freed and the new one did not take again stays in glibc's arenas,
    // resident, until something asks for it: hand those pages back to the system.
    malloc_trim(0);
#endif
    Log::InfoF("scene {} ({}) loaded", index, scenes_[index].name);
}

// ---------------------------------------------------------------- outside

void World::Post(std::function<void()> work) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(work));
}

void World::SetAppPaused(bool paused) {
    std::lock_guard lock(postMutex_);
    pauseEvents_.push_back(paused);
}

void World::DrainPosted() {
    std::vector<std::function<void()>> work;
    std::vector<bool> pauses;
    {
        // Takes both lists under the lock but runs them outside it. Work that calls Post would
        // otherwise lock the same mutex twice; now its post simply waits for the next frame.
        std::lock_guard lock(postMutex_);
        work.swap(posted_);
        pauses.swap(pauseEvents_);
    }
    for (auto& w : work)
        w();
    // Events are replayed one by one, so a pause and return between two frames are heard as true,
    // then false.
    for (bool p : pauses)
        ForEachLiveComponent(0, [p](Component& c) { c.OnAppPause(p); });
}

void World::AddSystem(FrameSystem* system) {
    // Systems are not owned here, and each hook calls them in the order they were added.
    if (std::find(systems_.begin(), systems_.end(), system) == systems_.end())
        systems_.push_back(system);
}

void World::RemoveSystem(FrameSystem* system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

// ---------------------------------------------------------------- frame

template <typename F>
void World::ForEachLiveComponent(unsigned char skipIdle, F&& f) {
    // Objects made during the pass are appended past n and wait for the next pass. Indexing
    // matters too, as an append may move the list's storage.
    const size_t n = objects_.size();
    for (size_t i = 0; i < n; ++i) {
        GameObject& o = *objects_[i];
        if (!o.activeInHierarchy_ || o.building_) continue;
        if (o.pendingDestroy_) continue;  // destroyed this frame: it does nothing more
        // Nothing on it does anything in this hook (most scenery and course pieces).
        if (skipIdle && (o.idleHooks_ & skipIdle) == skipIdle) continue;
        bool allIdle = skipIdle != 0;
        for (size_t j = 0; j < o.components_.size(); ++j) {
            Component& c = *o.components_[j];
            if (c.live_ && c.started_ && !c.pendingDestroy_ && !(c.idle_ & skipIdle)) f(c);
            allIdle = allIdle && (c.idle_ & skipIdle) == skipIdle;
            if (!o.activeInHierarchy_) {
                allIdle = false;
                break;
            }
        }
        // Lets later passes skip the whole object with one test. It holds only as long as the
        // object gains no component that wants the hook; leaving the loop early proves nothing,
        // hence the reset above.
        if (allIdle) o.idleHooks_ |= skipIdle;
    }
}

void World::RunStarts() {
    for (int round = 0; round < 64 && !pendingStarts_.empty(); ++round) {
        std::vector<Ref<Component>> list;
        list.swap(pendingStarts_);
        for (auto& ref : list) {
            Component* c = ref.Get();
            // A component disabled before its first frame is dropped here and queued again by
            // ActivateComponent when enabled. One queued twice is caught by started_.
            if (!c || c->started_ || !c->live_ || c->pendingDestroy_) continue;
            if (c->owner_->pendingDestroy_) continue;
            c->started_ = true;
            c->OnFirstFrame();
        }
    }
}

void World::RunFrame(double realDelta) {
    if (realDelta < 0) realDelta = 0;
    ClockState& c = clock_;
    c.frameCount += 1;
    c.unscaledDeltaTime = static_cast<float>(realDelta);
    c.unscaledTime += realDelta;
    // The limit applies before the time scale and to game time only. With a limit of 0.1, a 2
    // second hitch at scale 0.5 would add 0.05 to time but 2 to unscaledTime, which also bounds
    // the physics steps to catch up on.
    const double clamped = std::min(realDelta, static_cast<double>(Time::kMaximumDeltaTime));
    c.deltaTime = static_cast<float>(clamped * c.timeScale);
    c.time += c.deltaTime;

    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->BeginFrame();
    DrainPosted();
    RunStarts();

    // Physics on game time: none while the time scale is 0.
    c.physicsAccumulator += c.deltaTime;
    const double step = Time::kFixedDeltaTime;
    // The remainder carries over: with a step of 0.02, an accumulator of 0.05 runs two steps and
    // keeps 0.01.
    while (c.physicsAccumulator + kStepSlack >= step) {
        c.physicsAccumulator -= step;
        c.fixedTime += step;
        c.inPhysicsStep = true;
        ForEachLiveComponent(Component::kIdlePhysicsStep,
                             [](Component& comp) { comp.OnPhysicsStep(); });
        for (size_t i = 0; i < systems_.size(); ++i)
            systems_[i]->PhysicsStep(static_cast<float>(step));
        c.inPhysicsStep = false;
        // Components made during a step get OnFirstFrame before the next step or OnFrame.
        RunStarts();
    }
    // The slack can let a step run slightly early and leave a tiny negative rest.
    if (c.physicsAccumulator < 0) c.physicsAccumulator = 0;

    ForEachLiveComponent(Component::kIdleFrame, [](Component& comp) { comp.OnFrame(); });
    routines_.ResumeDue(c.time, c.unscaledTime, c.frameCount);
    tweens_.Update(c.deltaTime, c.unscaledDeltaTime, c.frameCount);
    // Sees what routines and tweens did this frame. Components created since the last RunStarts
    // are not started yet, so they are passed over until the next frame.
    ForEachLiveComponent(Component::kIdleAfterFrame, [](Component& comp) { comp.OnAfterFrame(); });

    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->Canvas();
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->Render();
    routines_.ResumeEndOfFrame(c.frameCount);
    for (size_t i = 0; i < systems_.size(); ++i)
        systems_[i]->EndFrame();

    // Destroys go first, so the old scene's due objects are gone before the load tears down the
    // rest.
    ProcessDestroys();
    ProcessSceneLoad();
}

// ---------------------------------------------------------------- shorthands

GameObject* Instantiate(const Template& tmpl, std::optional<glm::vec3> position,
                        std::optional<glm::quat> rotation, Transform* parent) {
    return World::Current().Instantiate(tmpl, position, rotation, parent);
}
void Destroy(GameObject* object, float delay) {
    // Throws std::logic_error when no world exists, even for a null object.
    World::Current().Destroy(object, delay);
}
void Destroy(Component* component, float delay) {
    World::Current().Destroy(component, delay);
}
void DontDestroyOnLoad(GameObject* object) {
    World::Current().DontDestroyOnLoad(object);
}

}  // namespace engine
