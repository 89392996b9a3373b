#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class GameObject;

enum class Ease { Linear, OutQuad, OutBack, OutBounce, InOutQuad };

// Maps progress t in [0, 1] through an ease curve.
float EaseValue(Ease ease, float t);

// One running value tween. Made by the functions of Tweens, configured by
// chaining, advanced by the world once per frame (in the routine pass).
class Tween {
  public:
    Tween& SetEase(Ease ease) {
        ease_ = ease;
        return *this;
    }
    // Runs on real time instead of game time (so it moves while the time scale is 0).
    Tween& SetRealTime(bool realTime = true) {
        realTime_ = realTime;
        return *this;
    }
    Tween& SetDelay(float seconds) {
        delay_ = seconds;
        return *this;
    }
    // Called with the eased progress in [0, 1] after the value was applied.
    Tween& OnUpdate(std::function<void(float)> fn) {
        onProgress_ = std::move(fn);
        return *this;
    }
    Tween& OnComplete(std::function<void()> fn) {
        onComplete_ = std::move(fn);
        return *this;
    }
    std::uint64_t id() const { return id_; }

  private:
    friend class TweenSystem;
    friend struct Tweens;

    std::uint64_t id_ = 0;
    float duration_ = 0.0f;
    float elapsed_ = 0.0f;
    float delay_ = 0.0f;
    Ease ease_ = Ease::OutQuad;
    bool realTime_ = false;
    bool hasTarget_ = false;
    bool begun_ = false;
    bool cancelled_ = false;
    long long createdFrame_ = 0;
    Ref<GameObject> target_;
    std::function<void()> begin_;       // captures start values when the tween first runs
    std::function<void(float)> apply_;  // applies the eased progress
    std::function<void(float)> onProgress_;
    std::function<void()> onComplete_;
};

// Runs the tweens of one world.
class TweenSystem {
  public:
    Tween& Add(float duration, GameObject* target);
    void Update(float gameDelta, float realDelta, long long frame);
    void Cancel(std::uint64_t id);
    void CancelAll(const GameObject* target);
    bool IsRunning(std::uint64_t id) const;
    int Count() const;
    void Clear() { tweens_.clear(); }

  private:
    std::vector<std::unique_ptr<Tween>> tweens_;
    std::uint64_t nextId_ = 1;
    long long frame_ = 0;
};

// Factory of tweens in the current world. Default ease out-quad, game time.
struct Tweens {
    static Tween& Value(float from, float to, float duration, std::function<void(float)> onValue);
    static Tween& Value(glm::vec3 from, glm::vec3 to, float duration,
                        std::function<void(glm::vec3)> onValue);
    // Moves the object's world position from where it is when the tween starts.
    static Tween& Move(GameObject& target, glm::vec3 worldTo, float duration);
    static Tween& MoveLocal(GameObject& target, glm::vec3 localTo, float duration);
    // Turns the object's world rotation.
    static Tween& Rotate(GameObject& target, glm::quat worldTo, float duration);
    static Tween& Scale(GameObject& target, glm::vec3 localTo, float duration);
    static void Cancel(std::uint64_t id);
    static void CancelAll(const GameObject& target);
    static bool IsRunning(std::uint64_t id);
};

}  // namespace engine
