/*
 * Advances the tweens of a world once per frame and builds the common kinds. The functions of
 * Tweens add a tween and fill in its begin_ and apply_ callbacks; Update then counts down the
 * delay, calls begin_ once, and passes the eased progress to apply_ and onProgress_ until the
 * duration is reached. Cancelled and finished tweens share the cancelled_ flag and are erased only
 * at the end of Update, so callbacks may add or cancel tweens while the list is being walked.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

float EaseValue(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutQuad:
            // Starts fast and slows down: t = 0.5 already gives 0.75.
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad:
            // Two half parabolas that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
            return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
        // Overshoots the end and comes back: t = 0.5 gives about 1.088, so values driven by this
        // curve pass their target for a while.
        case Ease::OutBack: {
            const float s = 1.70158f;
            const float u = t - 1.0f;
            return 1.0f + (s + 1.0f) * u * u * u + s * u * u;
        }
        // Four parabolas, each shifted to the middle of its own bounce. For t = 0.5 the second
        // applies: t becomes about -0.045 and the result is 0.765625.
        case Ease::OutBounce: {
            const float n = 7.5625f, d = 2.75f;
            if (t < 1.0f / d) return n * t * t;
            if (t < 2.0f / d) {
                t -= 1.5f / d;
                return n * t * t + 0.75f;
            }
            if (t < 2.5f / d) {
                t -= 2.25f / d;
                return n * t * t + 0.9375f;
            }
            t -= 2.625f / d;
            return n * t * t + 0.984375f;
        }
    }
    return t;
}

// The returned reference is good for chaining, but the tween is deleted once it has ended; keep
// its id() to cancel or query it later.
Tween& TweenSystem::Add(float duration, GameObject* target) {
    auto t = std::make_unique<Tween>();
    t->id_ = nextId_++;
    t->duration_ = std::max(0.0f, duration);
    // A tween made during a frame starts moving with the next frame.
    t->createdFrame_ = World::HasCurrent() ? World::Current().clock().frameCount : frame_;
    if (target) {
        // Remembered separately, because an empty target_ alone could not tell a destroyed target
        // from a tween that never had one.
        t->hasTarget_ = true;
        t->target_.Reset(target);
    }
    tweens_.push_back(std::move(t));
    return *tweens_.back();
}

void TweenSystem::Update(float gameDelta, float realDelta, long long frame) {
    frame_ = frame;
    // Tweens added by callbacks lie beyond n and wait for a later Update. The vector may grow
    // meanwhile, but each Tween stays where it is on the heap.
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        Tween& t = *tweens_[i];
        if (t.cancelled_) continue;
        if (t.hasTarget_ && !t.target_) {  // the target was destroyed: stop quietly
            t.cancelled_ = true;
            continue;
        }
        if (t.createdFrame_ >= frame) continue;  // starts with the next frame
        float dt = t.realTime_ ? realDelta : gameDelta;
        if (t.delay_ > 0.0f) {
            t.delay_ -= dt;
            if (t.delay_ > 0.0f) continue;
            // The part of the frame left after the delay counts as motion: with 0.05 s of delay
            // left and a frame of 0.08 s, the tween advances by 0.03 s.
            dt = -t.delay_;
            t.delay_ = 0.0f;
        }
        // Start values are read only now, after the delay, so changes made to the object in the
        // meantime are respected.
        if (!t.begun_) {
            t.begun_ = true;
            if (t.begin_) t.begin_();
        }
        t.elapsed_ += dt;
        // A little slack, so that whole multiples of the frame time finish on time.
        const bool done = t.elapsed_ + 1e-5f >= t.duration_;
        // Being done forces progress to exactly 1, whatever the curve or the overshoot in time. It
        // also keeps a zero duration, done on its first advance, from reaching the division.
        const float progress = done ? 1.0f : t.elapsed_ / t.duration_;
        const float eased = done ? 1.0f : EaseValue(t.ease_, progress);
        if (t.apply_) t.apply_(eased);
        // The callback may have cancelled this very tween; then neither onProgress_ nor
        // onComplete_ is called.
        if (t.cancelled_) continue;
        if (t.onProgress_) t.onProgress_(eased);
        if (done && !t.cancelled_) {
            // Set before the callback, so that IsRunning is already false for this tween inside
            // onComplete_.
            t.cancelled_ = true;
            if (t.onComplete_) {
                auto fn = std::move(t.onComplete_);
                fn();
            }
        }
    }
    tweens_.erase(
        std::remove_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return t->cancelled_; }),
        tweens_.end());
}

// Only marks the tween, which keeps the indexes in Update valid; onComplete_ is not called for it.
void TweenSystem::Cancel(std::uint64_t id) {
    for (auto& t : tweens_)
        if (t->id_ == id) t->cancelled_ = true;
}

void TweenSystem::CancelAll(const GameObject* target) {
    // The hasTarget_ test leaves out tweens made by Tweens::Value, which can be cancelled by id
    // only.
    for (auto& t : tweens_)
        if (t->hasTarget_ && t->target_.Get() == target) t->cancelled_ = true;
}

bool TweenSystem::IsRunning(std::uint64_t id) const {
    for (const auto& t : tweens_)
        if (t->id_ == id) return !t->cancelled_;
    return false;
}

int TweenSystem::Count() const {
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(),
                                          [](const auto& t) { return !t->cancelled_; }));
}

namespace {
TweenSystem& Sys() {
    return World::Current().tweens();
}
}  // namespace

// Has no target to watch, so it runs on until it ends or is cancelled by id; whatever onValue
// captures must last as long.
Tween& Tweens::Value(float from, float to, float duration, std::function<void(float)> onValue) {
    Tween& t = Sys().Add(duration, nullptr);
    t.apply_ = [from, to, onValue = std::move(onValue)](float e) {
        // Linear in e: from 10 to 20 with e = 0.25 gives 12.5.
        if (onValue) onValue(from + (to - from) * e);
    };
    return t;
}

Tween& Tweens::Value(glm::vec3 from, glm::vec3 to, float duration,
                     std::function<void(glm::vec3)> onValue) {
    Tween& t = Sys().Add(duration, nullptr);
    t.apply_ = [from, to, onValue = std::move(onValue)](float e) {
        if (onValue) onValue(from + (to - from) * e);
    };
    return t;
}

Tween& Tweens::Move(GameObject& target, glm::vec3 worldTo, float duration) {
    Tween& t = Sys().Add(duration, &target);
    // Shared by the two lambdas below: begin_ writes the start position and apply_ reads it. A
    // plain copy in each would leave apply_ with the position from creation time.
    auto from = std::make_shared<glm::vec3>(target.transform().position());
    Ref<GameObject> ref(&target);
    t.begin_ = [from, ref] {
        if (ref) *from = ref->transform().position();
    };
    t.apply_ = [from, ref, worldTo](float e) {
        // Computed from the start position rather than the current one, so rounding does not build
        // up and other changes to the position are overwritten each frame.
        if (ref) ref->transform().SetPosition(*from + (worldTo - *from) * e);
    };
    return t;
}

// Works like Move, but in the parent's space, so the object still follows its parent while it
// moves.
Tween& Tweens::MoveLocal(GameObject& target, glm::vec3 localTo, float duration) {
    Tween& t = Sys().Add(duration, &target);
    auto from = std::make_shared<glm::vec3>(target.transform().localPosition());
    Ref<GameObject> ref(&target);
    t.begin_ = [from, ref] {
        if (ref) *from = ref->transform().localPosition();
    };
    t.apply_ = [from, ref, localTo](float e) {
        if (ref) ref->transform().SetLocalPosition(*from + (localTo - *from) * e);
    };
    return t;
}

Tween& Tweens::Rotate(GameObject& target, glm::quat worldTo, float duration) {
    Tween& t = Sys().Add(duration, &target);
    auto from = std::make_shared<glm::quat>(target.transform().rotation());
    Ref<GameObject> ref(&target);
    t.begin_ = [from, ref] {
        if (ref) *from = ref->transform().rotation();
    };
    t.apply_ = [from, ref, worldTo](float e) {
        // Slerp turns at an even rate along the arc for even steps of e, and the result stays a
        // unit rotation.
        if (ref) ref->transform().SetRotation(glm::slerp(*from, worldTo, e));
    };
    return t;
}

// Same scheme as Move, applied to the local scale.
Tween& Tweens::Scale(GameObject& target, glm::vec3 localTo, float duration) {
    Tween& t = Sys().Add(duration, &target);
    auto from = std::make_shared<glm::vec3>(target.transform().localScale());
    Ref<GameObject> ref(&target);
    t.begin_ = [from, ref] {
        if (ref) *from = ref->transform().localScale();
    };
    t.apply_ = [from, ref, localTo](float e) {
        if (ref) ref->transform().SetLocalScale(*from + (localTo - *from) * e);
    };
    return t;
}

void Tweens::Cancel(std::uint64_t id) {
    Sys().Cancel(id);
}
void Tweens::CancelAll(const GameObject& target) {
    Sys().CancelAll(&target);
}
bool Tweens::IsRunning(std::uint64_t id) {
    return Sys().IsRunning(id);
}

}  // namespace engine
