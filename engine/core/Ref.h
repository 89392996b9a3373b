#pragma once

#include <memory>

namespace engine {

// Every scene object and component owns a life token; a Ref watches it, so a
// destroyed object is detectably gone to everything that still refers to it.
using LifeToken = std::shared_ptr<const bool>;

// A checked reference to a scene object or a component. It never dangles: once
// the target is destroyed, Get() returns nullptr and the Ref tests false.
template <typename T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    template <typename U>
    Ref(const Ref<U>& other) : ptr_(other.ptr_), life_(other.life_) {}

    void Reset(T* target = nullptr) {
        ptr_ = target;
        life_ = target ? std::weak_ptr<const bool>(target->Life()) : std::weak_ptr<const bool>();
    }

    T* Get() const { return (ptr_ && !life_.expired()) ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

    // True when the Ref was set to something that has since been destroyed.
    bool IsDestroyed() const { return ptr_ != nullptr && life_.expired(); }

  private:
    template <typename U>
    friend class Ref;
    T* ptr_ = nullptr;
    std::weak_ptr<const bool> life_;
};

}  // namespace engine
