#pragma once

#include <memory>

#include "engine/core/Ref.h"
#include "engine/time/Routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;

// Base of every behaviour placed on a scene object. The world calls the hooks
// below; see engine/core/FrameLoop.h for the order within a frame.
//
//  OnCreate      once, when the object is first active in the hierarchy
//                (for objects built by a template or a scene: after the whole
//                tree has been built, so references set by the builder are there)
//  OnEnable      every time the component becomes active and enabled
//  OnFirstFrame  once, before the component's first OnFrame or OnPhysicsStep
//  OnPhysicsStep every physics step (0.02 s of game time)
//  OnFrame       every frame
//  OnAfterFrame  every frame, after all OnFrame calls and routines
//  OnAppPause    when the app is paused (true) or resumed (false)
//  OnDisable     every time it stops being active and enabled
//  OnDestroy     once, when the component or its object is destroyed
class Component {
  public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    const LifeToken& Life() const { return life_; }

    // Starts a routine owned by this component. It runs at once up to its first
    // wait, and ends when the object becomes inactive or is destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // The three hooks of every step and frame, left as they are here, mark the
    // component the first time they run, and the world calls them no more on it
    // (an override that also calls these would be cut short: none should).
    enum Idle : unsigned char { kIdlePhysicsStep = 1, kIdleFrame = 2, kIdleAfterFrame = 4 };

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnFirstFrame() {}
    virtual void OnPhysicsStep() { idle_ |= kIdlePhysicsStep; }
    virtual void OnFrame() { idle_ |= kIdleFrame; }
    virtual void OnAfterFrame() { idle_ |= kIdleAfterFrame; }
    virtual void OnAppPause(bool paused) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionExit(const Collision& collision) {}

  private:
    friend class GameObject;
    friend class World;

    GameObject* owner_ = nullptr;
    LifeToken life_ = std::make_shared<const bool>(true);
    bool enabled_ = true;
    bool created_ = false;    // OnCreate has run
    bool live_ = false;       // OnEnable has run without a matching OnDisable
    bool started_ = false;    // OnFirstFrame has run
    bool destroyed_ = false;  // OnDestroy has run
    bool pendingDestroy_ = false;
    unsigned char idle_ = 0;  // Idle bits of the hooks its class leaves as they are
};

}  // namespace engine
