/*
 * Keeps each object's active-in-hierarchy state in step with its own flag and its parents', and
 * tells the world which components to activate or deactivate. Attaching, SetActive and a parent
 * change all lead here; RefreshActive then carries the result down the tree.
 */
#include "engine/core/GameObject.h"

#include "engine/core/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string name)
    : world_(world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
    c->owner_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    // The newcomer may override a hook that all the others leave idle.
    idleHooks_ = 0;
    if (!building_ && activeInHierarchy_ && !pendingDestroy_) world_.ActivateComponent(*raw);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    const Transform* parent = transform_.parent();
    // A root object counts as having an active parent.
    RefreshActive(parent ? parent->gameObject().activeInHierarchy_ : true);
}

void GameObject::OnParentChanged() {
    const Transform* parent = transform_.parent();
    RefreshActive(parent ? parent->gameObject().activeInHierarchy_ : true);
}

void GameObject::RefreshActive(bool parentActive) {
    const bool now = activeSelf_ && parentActive;
    if (now != activeInHierarchy_) {
        // Set before the hooks run, because StartRoutine refuses to start anything on an object
        // that still reads as inactive.
        activeInHierarchy_ = now;
        if (!building_) {
            // Index loops: a callback may add components.
            for (size_t i = 0; i < components_.size(); ++i) {
                Component& c = *components_[i];
                if (c.pendingDestroy_) continue;
                if (now) {
                    if (!activeInHierarchy_) break;  // a callback deactivated us again
                    world_.ActivateComponent(c);
                } else {
                    world_.DeactivateComponent(c);
                }
            }
            if (!now)
                for (auto& c : components_)
                    world_.routines().StopAllOf(c.get());
        }
    }
    // Children follow whatever this object ended up as.
    const std::vector<Transform*> kids = transform_.children();
    // Walks a copy, as hooks run further down may change the list of children.
    for (Transform* child : kids)
        child->gameObject().RefreshActive(activeInHierarchy_);
}

}  // namespace engine
