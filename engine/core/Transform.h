#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class GameObject;

enum class Space { Self, World };

class Transform;

// What changed a transform's world placement.
enum class TransformChange {
    Moved,       // a position or rotation
    Scaled,      // a local scale
    Reparented,  // a new parent
};

// Hears about the transforms it watches: every change of their world placement,
// made on the transform itself or on one of its parents, as it is made. For
// systems that keep a copy of placements (the physics) and must not look at
// every transform every step to find the few that moved.
class TransformWatcher {
  public:
    // `watched` moved because `changed` (itself or a parent) did.
    virtual void TransformChanged(Transform& watched, const Transform& changed,
                                  TransformChange what) = 0;

  protected:
    ~TransformWatcher() = default;
};

// Euler angles in degrees, applied like the editor does: z first, then x, then y
// (q = yaw * pitch * roll). The world is left-handed: x right, y up, z forward.
glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& q);

// The placement of a scene object: local position, rotation and scale under its
// parent, and the world values through the parents.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }
    const LifeToken& Life() const;

    glm::vec3 localPosition() const { return localPosition_; }
    glm::quat localRotation() const { return localRotation_; }
    glm::vec3 localScale() const { return localScale_; }
    glm::vec3 localEulerAngles() const { return QuatToEuler(localRotation_); }
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& q);
    void SetLocalScale(const glm::vec3& s);
    void SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }

    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 eulerAngles() const { return QuatToEuler(rotation()); }
    // The world scale as a vector (exact while no parent is rotated against a
    // non-uniform scale).
    glm::vec3 lossyScale() const;
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& q);
    void SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
    // Sets world position and rotation together.
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);
    // The same without telling the watchers: for a watcher that writes back
    // placements it keeps itself and knows what the write moves.
    void SetPositionAndRotationUnwatched(const glm::vec3& p, const glm::quat& q);

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    // Turns by Euler angles (degrees), about the object's own axes or the world's.
    void Rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);
    void Rotate(const glm::vec3& axis, float degrees, Space space = Space::Self);
    void Translate(const glm::vec3& delta, Space space = Space::Self);

    Transform* parent() const { return parent_; }
    // Reparents; with worldPositionStays the world placement is kept, otherwise
    // the local values are kept. nullptr makes it a root.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    // Moves this object to the end of its parent's children: a canvas draws it (and everything
    // under it) over its siblings.
    void SetAsLastSibling();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_.at(i); }
    const std::vector<Transform*>& children() const { return children_; }
    bool IsChildOf(const Transform* other) const;
    Transform* root();

    // A stamp that changes whenever this object's placement or any parent's
    // changes; physics uses it to notice moves made by game code.
    unsigned long long WorldStamp() const;
    unsigned long long LocalStamp() const { return stamp_; }

    // One watcher per transform, with a word of its own (nullptr stops). The
    // watcher must stop before it or the transform goes.
    void SetWatcher(TransformWatcher* watcher, void* data);
    TransformWatcher* watcher() const { return watcher_; }
    void* watcherData() const { return watcherData_; }

  private:
    friend class World;
    void Touch(TransformChange what = TransformChange::Moved);
    void PlaceInParent(const glm::vec3& p, const glm::quat& q);
    void Tell(const Transform& changed, TransformChange what);
    void CountWatched(int delta);

    GameObject& owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    unsigned long long stamp_ = 0;
    TransformWatcher* watcher_ = nullptr;
    void* watcherData_ = nullptr;
    int watchedBelow_ = 0;  // watched transforms here and under
    // The last world matrix and the world stamp it was made at: a placement read many times a
    // frame (by the physics, the fading, the camera) is multiplied out once.
    mutable glm::mat4 world_{1.0f};
    mutable unsigned long long worldStamp_ = 0;
    mutable bool worldKnown_ = false;
};

}  // namespace engine
