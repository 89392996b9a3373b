#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

class World;

// A scene object: name, tag, active flag, parent and children (through its
// transform) and components. Create them through World::CreateObject or by
// instantiating a template; destroy them with World::Destroy.
class GameObject {
  public:
    GameObject(World& world, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) {
        if (layer == layer_) return;
        layer_ = layer;
        ++layerChanges_;
    }
    // Counts layer changes of every object, so that the physics looks only
    // after one.
    static unsigned long long LayerChanges() { return layerChanges_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World& world() const { return world_; }
    const LifeToken& Life() const { return life_; }
    unsigned long long id() const { return id_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activates or deactivates the object; components of the objects whose
    // active-in-hierarchy state changes get OnEnable / OnDisable at once, and
    // routines of deactivated objects end.
    void SetActive(bool active);

    // True once Destroy has been called on it (it goes at the end of the frame).
    bool IsDestroying() const { return pendingDestroy_; }
    // Counts the objects of every world that became destroying, so that the
    // physics looks for them only after one did.
    static unsigned long long DestroyingChanges() { return destroyingChanges_; }
    bool survivesSceneLoads() const { return survivesLoads_; }

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }

    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (!c->pendingDestroy_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }

    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (!c->pendingDestroy_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }

    // This object first, then its children depth-first. Inactive ones count
    // only when includeInactive is set.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy_)
            if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.children())
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy_)
            for (T* t : GetComponents<T>())
                out.push_back(t);
        for (Transform* child : transform_.children())
            child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
    }

    // This object first, then its parents.
    template <typename T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    friend class World;
    friend class Transform;
    friend class Component;

    void AttachComponent(std::unique_ptr<Component> c);
    void OnParentChanged();
    void RefreshActive(bool parentActive);

    World& world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    static inline unsigned long long layerChanges_ = 0;
    static inline unsigned long long destroyingChanges_ = 0;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    LifeToken life_ = std::make_shared<const bool>(true);
    unsigned long long id_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool pendingDestroy_ = false;
    bool survivesLoads_ = false;
    bool building_ = false;  // made inside a template or scene build not yet finished
    // Component::Idle bits of the hooks that every one of its components leaves
    // as they are (cleared when a component is added).
    unsigned char idleHooks_ = 0;
};

}  // namespace engine
