/*
 * Stores the placement of scene objects as local position, rotation and scale under a parent, and
 * derives world values by combining them up the chain. Setters that take world values undo the
 * parent's placement first and keep the local result. A placement write takes a fresh number from
 * one shared counter, and a cached world matrix holds only while the largest number between the
 * object and its root is unchanged. Except for the unwatched setter, writes also tell the watchers
 * in the subtree, found through counts that SetWatcher and SetParent maintain along the ancestors.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"

namespace engine {
namespace {
// Shared by all transforms, so that stamps from different levels of a tree can be compared and the
// newest change has the largest.
unsigned long long g_stamp = 0;
}

// Takes degrees. The product turns about Z first, then X, then Y; QuatToEuler relies on this
// order.
glm::quat EulerToQuat(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

glm::vec3 QuatToEuler(const glm::quat& qIn) {
    // Inverse of yaw * pitch * roll; angles returned in [0, 360).
    const glm::quat q = glm::normalize(qIn);
    const glm::mat3 m = glm::mat3_cast(q);
    // m = Ry * Rx * Rz; m[col][row]
    float sx = -m[2][1];
    // Rounding can push the value just past 1, for which asin gives NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking almost straight up or down (within about a quarter degree), yaw and roll turn
        // about the same axis and can't be told apart, so yaw takes the whole turn: pitch 90, yaw
        // 30, roll 10 comes back as 90, 20, 0.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    auto wrap = [](float deg) {
        float v = std::fmod(deg, 360.0f);
        if (v < 0) v += 360.0f;
        // A tiny negative angle plus 360 can round to exactly 360, which must become 0.
        if (v >= 360.0f) v -= 360.0f;
        return v;
    };
    return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

const LifeToken& Transform::Life() const {
    return owner_.Life();
}

void Transform::Touch(TransformChange what) {
    stamp_ = ++g_stamp;
    if (watchedBelow_ > 0) Tell(*this, what);
}

// Passes down only into branches that hold a watcher. A watcher must not add or remove children in
// the lists being walked here.
void Transform::Tell(const Transform& changed, TransformChange what) {
    if (watcher_) watcher_->TransformChanged(*this, changed, what);
    for (Transform* c : children_)
        if (c->watchedBelow_ > 0) c->Tell(changed, what);
}

// The count includes the transform itself, so a watched leaf adds 1 to itself and to each
// ancestor.
void Transform::CountWatched(int delta) {
    for (Transform* t = this; t; t = t->parent_)
        t->watchedBelow_ += delta;
}

void Transform::SetWatcher(TransformWatcher* watcher, void* data) {
    // Swapping one watcher for another leaves the counts alone; only gaining or losing one changes
    // them.
    if (!watcher_ && watcher) CountWatched(1);
    if (watcher_ && !watcher) CountWatched(-1);
    watcher_ = watcher;
    watcherData_ = watcher ? data : nullptr;
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    Touch();
}
void Transform::SetLocalRotation(const glm::quat& q) {
    localRotation_ = glm::normalize(q);
    Touch();
}
void Transform::SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    Touch(TransformChange::Scaled);
}

glm::mat4 Transform::localToWorldMatrix() const {
    // Every change of a placement here or above takes a new, larger stamp, so an unchanged
    // world stamp means the very same product.
    const unsigned long long stamp = WorldStamp();
    if (worldKnown_ && worldStamp_ == stamp) return world_;
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) *
                      glm::mat4_cast(localRotation_) * glm::scale(glm::mat4(1.0f), localScale_);
    // The recursion refreshes the parent's cache on the way, so siblings asked next reuse it.
    world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    worldStamp_ = stamp;
    worldKnown_ = true;
    return world_;
}

glm::mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

// Only the parent's matrix is needed, since an object's own rotation and scale don't move its
// origin.
glm::vec3 Transform::position() const {
    return parent_ ? glm::vec3(parent_->localToWorldMatrix() * glm::vec4(localPosition_, 1.0f))
                   : localPosition_;
}

glm::quat Transform::rotation() const {
    return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

// Multiplies axis by axis and ignores rotation: a child turned 90 degrees about Z under a scale of
// (2, 1, 1) still reports 2 on x, though its y axis is the one stretched.
glm::vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const glm::vec3& p) {
    localPosition_ =
        parent_ ? glm::vec3(glm::inverse(parent_->localToWorldMatrix()) * glm::vec4(p, 1.0f)) : p;
    Touch();
}

void Transform::SetRotation(const glm::quat& q) {
    localRotation_ =
        parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
    Touch();
}

// Takes no stamp, so the caller must do that afterwards or cached matrices stay in use.
void Transform::PlaceInParent(const glm::vec3& p, const glm::quat& q) {
    localPosition_ =
        parent_ ? glm::vec3(glm::inverse(parent_->localToWorldMatrix()) * glm::vec4(p, 1.0f)) : p;
    localRotation_ =
        parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : glm::normalize(q);
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    PlaceInParent(p, q);
    Touch();
}

void Transform::SetPositionAndRotationUnwatched(const glm::vec3& p, const glm::quat& q) {
    // Under a root (a body part on its walker), the parent's placement is
    // undone directly instead of through the inverse of its matrix.
    const Transform* root = parent_ && !parent_->parent_ ? parent_ : nullptr;
    // Zero stands for "not directly under a root" and sends the other cases to the branches below.
    const glm::vec3 s = root ? root->localScale_ : glm::vec3(0.0f);
    if (s.x != 0.0f && s.y != 0.0f && s.z != 0.0f) {
        // The parts of one walker share their root: its inverse rotation is
        // kept while the root does not change, and an unscaled root divides
        // by nothing (x / 1 is x exactly).
        struct RootUndo {
            const Transform* root = nullptr;
            unsigned long long stamp = 0;
            glm::quat undo{1.0f, 0.0f, 0.0f, 0.0f};
        };
        static thread_local RootUndo last;
        // A root has no ancestors, so its own stamp is enough to show that its rotation is
        // unchanged.
        if (last.root != root || last.stamp != root->stamp_) {
            last.root = root;
            last.stamp = root->stamp_;
            last.undo = glm::inverse(root->localRotation_);
        }
        // Undoes translation, then rotation, then scale, the reverse of how the matrix applies
        // them. With an unrotated root at x 10 and scale 2, a world x of 14 gives 4, then a local
        // x of 2.
        const glm::vec3 d = last.undo * (p - root->localPosition_);
        localPosition_ = s == glm::vec3(1.0f) ? d : d / s;
        localRotation_ = glm::normalize(last.undo * q);
    } else if (parent_) {
        // Deeper down, the parent's inverse is kept for the next write under
        // the same parent (the parts of one leg) while no placement above changed.
        struct ParentInverse {
            const Transform* parent = nullptr;
            unsigned long long stamp = 0;
            glm::mat4 inverse{1.0f};
            glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        };
        static thread_local ParentInverse last;
        const unsigned long long stamp = parent_->WorldStamp();
        if (last.parent != parent_ || last.stamp != stamp) {
            last.parent = parent_;
            last.stamp = stamp;
            last.inverse = glm::inverse(parent_->localToWorldMatrix());
            // Taken from the rotations, not the matrix, which also carries scale.
            last.rotation = glm::inverse(parent_->rotation());
        }
        localPosition_ = glm::vec3(last.inverse * glm::vec4(p, 1.0f));
        localRotation_ = glm::normalize(last.rotation * q);
    } else {
        PlaceInParent(p, q);
    }
    // Watchers aren't told, but the stamp is still needed for the cached matrices here and below
    // to be rebuilt.
    stamp_ = ++g_stamp;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

glm::vec3 Transform::TransformDirection(const glm::vec3& local) const {
    return rotation() * local;
}

// Multiplying on the right turns about the object's own axes, on the left about the world's.
void Transform::Rotate(const glm::vec3& eulerDegrees, Space space) {
    const glm::quat delta = EulerToQuat(eulerDegrees);
    if (space == Space::Self) {
        SetLocalRotation(localRotation_ * delta);
    } else {
        SetRotation(delta * rotation());
    }
}

// The axis may have any length except zero, as it is normalized.
void Transform::Rotate(const glm::vec3& axis, float degrees, Space space) {
    const glm::quat delta = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    if (space == Space::Self) {
        SetLocalRotation(localRotation_ * delta);
    } else {
        SetRotation(delta * rotation());
    }
}

void Transform::Translate(const glm::vec3& delta, Space space) {
    // The distance is in world units whatever the scale: under a parent scaled by 2, a move of 1
    // changes the local position by 0.5.
    if (space == Space::Self) {
        SetPosition(position() + rotation() * delta);
    } else {
        SetPosition(position() + delta);
    }
}

void Transform::SetAsLastSibling() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    siblings.push_back(this);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && (parent == this || parent->IsChildOf(this))) return;  // no cycles
    // World values must be read before the parent changes, as they are computed through it.
    const glm::vec3 wp = position();
    const glm::quat wr = rotation();
    const glm::vec3 ws = lossyScale();
    const int watched = watchedBelow_;
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        // The subtree's watchers leave the old ancestors' counts and join the new ones'; the count
        // here stays as it is.
        if (watched) parent_->CountWatched(-watched);
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        if (watched) parent_->CountWatched(watched);
    }
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        const glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        // A world scale of 3 under a parent scale of 2 becomes 1.5 locally. An axis where the
        // parent's scale is 0 can't be divided and takes the world scale.
        localScale_ = glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                                ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    // Needed even when the local values are kept, because the world placement now depends on other
    // ancestors.
    Touch(TransformChange::Reparented);
    owner_.OnParentChanged();
}

// False for the transform itself, which is why SetParent tests that case separately.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = parent_; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

unsigned long long Transform::WorldStamp() const {
    unsigned long long s = stamp_;
    for (const Transform* t = parent_; t; t = t->parent_)
        s = std::max(s, t->stamp_);
    return s;
}

}  // namespace engine
