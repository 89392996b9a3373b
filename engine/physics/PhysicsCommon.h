#pragma once

// What every part of the physics shares and that holds no state: Bullet
// conversions, broadphase groups, small Bullet shape and constraint types, the
// layer filter and the contact material callback. Only engine/physics
// includes this.

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"

class btCollisionObjectWrapper;

namespace engine {

// Broadphase groups. Kinematic bodies meet dynamic bodies and triggers only;
// static colliders meet dynamic bodies; triggers meet bodies of both kinds.
constexpr int kGroupDynamic = 1;
constexpr int kGroupStatic = 2;
constexpr int kGroupKinematic = 4;
constexpr int kGroupTrigger = 16;
constexpr int kMaskDynamic = kGroupDynamic | kGroupStatic | kGroupKinematic | kGroupTrigger;
constexpr int kMaskKinematic = kGroupDynamic | kGroupTrigger;
constexpr int kMaskStatic = kGroupDynamic;
constexpr int kMaskTrigger = kGroupDynamic | kGroupKinematic;

// Bullet adds a hull's margin outside its points; keep it small so that legs
// rest on their faces.
constexpr float kHullMargin = 0.01f;
// Two solid colliders closer than this count as touching.
constexpr float kContactOffset = 0.01f;
constexpr float kPi = 3.14159265358979323846f;

inline btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform PoseOf(const Transform& t) {
    return btTransform(ToBt(t.rotation()), ToBt(t.position()));
}
inline glm::mat4 ToMat(const btTransform& t) {
    glm::mat4 m(1.0f);
    const btMatrix3x3& b = t.getBasis();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m[c][r] = b[r][c];
    m[3] = glm::vec4(ToGlm(t.getOrigin()), 1.0f);
    return m;
}
inline bool Finite(const btTransform& t) {
    // A sum of the twelve numbers is finite only when each of them is.
    const btVector3& o = t.getOrigin();
    const btMatrix3x3& b = t.getBasis();
    const btScalar sum = o.x() + o.y() + o.z() + b[0].x() + b[0].y() + b[0].z() + b[1].x() +
                         b[1].y() + b[1].z() + b[2].x() + b[2].y() + b[2].z();
    return std::isfinite(sum) || (std::isfinite(o.x()) && std::isfinite(o.y()) &&
                                  std::isfinite(o.z()) && std::isfinite(b[0].length2()) &&
                                  std::isfinite(b[1].length2()) && std::isfinite(b[2].length2()));
}

// True when the object or one of its parents is going at the end of the frame.
inline bool Doomed(const GameObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (t->gameObject().IsDestroying()) return true;
    return false;
}

inline int DepthOf(const Transform& t) {
    int d = 0;
    for (const Transform* p = t.parent(); p; p = p->parent())
        ++d;
    return d;
}

// An affine matrix split into a rigid part and a per-axis scale.
struct Decomposed {
    btTransform pose;
    glm::vec3 scale{1.0f};
};
inline Decomposed Decompose(const glm::mat4& m) {
    Decomposed d;
    glm::mat3 r(m);
    for (int c = 0; c < 3; ++c) {
        const float len = glm::length(r[c]);
        d.scale[c] = len;
        r[c] = len > 1e-12f ? r[c] / len : glm::vec3(c == 0, c == 1, c == 2);
    }
    d.pose = btTransform(ToBt(glm::normalize(glm::quat_cast(r))), ToBt(glm::vec3(m[3])));
    return d;
}

// A compound that takes its children in one go.
class Compound : public btCompoundShape {
  public:
    explicit Compound(int children) : btCompoundShape(false, children) {
        m_children.reserve(children);
    }
};

// A convex hull with its margin set as it is made: the box around it is moved
// by the change of margin instead of being searched for again.
class MarginHull : public btConvexHullShape {
  public:
    MarginHull(const btVector3* points, int count, btScalar margin)
        : btConvexHullShape(&points[0].x(), count, sizeof(btVector3)) {
        btVector3 lo, hi;
        getCachedLocalAabb(lo, hi);
        const btScalar grow = margin - getMargin();
        setMargin(margin);
        setCachedLocalAabb(lo - btVector3(grow, grow, grow), hi + btVector3(grow, grow, grow));
    }
};

// Makes the Bullet hinge motor one that only ever speeds the hinge up: the
// motor row may push towards the target but never hold it back.
class FreeSpinHinge : public btHingeConstraint {
  public:
    using btHingeConstraint::btHingeConstraint;
    bool freeSpin = false;

    void getInfo2(btConstraintInfo2* info) override {
        btHingeConstraint::getInfo2(info);
        if (!freeSpin || !getEnableAngularMotor() || hasLimit()) return;
        // Rows: three linear, two angular, then the motor.
        const int row = 5 * info->rowskip;
        if (getMotorTargetVelocity() >= 0)
            info->m_lowerLimit[row] = 0;
        else
            info->m_upperLimit[row] = 0;
    }
};

// x on a grid of 1 / grid steps (grid a power of two), rounded half away from zero.
float OnGrid(float x, float grid);
// The matrix of a transform's local placement (under its parent).
glm::mat4 LocalMatrix(const Transform& t);

// The layer an object is on, as the layer filter reads it.
inline int LayerOf(const GameObject& o) {
    const int l = o.layer();
    return l >= 0 && l < PhysicsWorld::kLayerCount ? l : 0;
}

// Lets two collision objects meet when their roles (the broadphase groups and
// masks) and their layers (the user index 2 of each) allow it.
struct LayerFilter : btOverlapFilterCallback {
    uint32_t masks[PhysicsWorld::kLayerCount];
    LayerFilter() {
        for (uint32_t& m : masks)
            m = ~0u;
    }
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const int l0 = static_cast<const btCollisionObject*>(p0->m_clientObject)->getUserIndex2();
        const int l1 = static_cast<const btCollisionObject*>(p1->m_clientObject)->getUserIndex2();
        return (masks[l0 & 31] >> (l1 & 31)) & 1u;
    }
};

// Touching materials average their friction and bounciness (Bullet's contact
// added callback).
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                      const btCollisionObjectWrapper* w1, int, int index1);

}  // namespace engine
