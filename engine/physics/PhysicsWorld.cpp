#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <unordered_map>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ConstantForce.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"

namespace engine {
namespace {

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

btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
glm::quat ToGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}
btTransform PoseOf(const Transform& t) {
    return btTransform(ToBt(t.rotation()), ToBt(t.position()));
}
glm::mat4 ToMat(const btTransform& t) {
    glm::mat4 m(1.0f);
    const btMatrix3x3& b = t.getBasis();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m[c][r] = b[r][c];
    m[3] = glm::vec4(ToGlm(t.getOrigin()), 1.0f);
    return m;
}
bool Finite(const btTransform& t) {
    const btVector3& o = t.getOrigin();
    const btQuaternion q = t.getRotation();
    return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) &&
           std::isfinite(q.w()) && std::isfinite(q.x());
}

// True when the object or one of its parents is going at the end of the frame.
bool Doomed(const GameObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (t->gameObject().IsDestroying()) return true;
    return false;
}

int DepthOf(const Transform& t) {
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
Decomposed Decompose(const glm::mat4& m) {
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

}  // namespace

// ---------------------------------------------------------------- records

struct GroupRec;
struct BodyRec;

struct ShapeSig {
    int kind = 0;  // 1 box, 2 sphere, 3 capsule, 4 mesh
    glm::vec3 center{0.0f};
    glm::vec3 size{0.0f};
    float radius = 0.0f;
    float height = 0.0f;
    int direction = 0;
    const Mesh* mesh = nullptr;
    unsigned long meshVersion = 0;
    bool convex = false;
    bool trigger = false;

    bool operator==(const ShapeSig& o) const {
        return kind == o.kind && center == o.center && size == o.size && radius == o.radius &&
               height == o.height && direction == o.direction && mesh == o.mesh &&
               meshVersion == o.meshVersion && convex == o.convex && trigger == o.trigger;
    }
};

int KindOf(const Collider& c) {
    // Leg pieces first: there are hundreds of them.
    if (dynamic_cast<const MeshCollider*>(&c)) return 4;
    if (dynamic_cast<const BoxCollider*>(&c)) return 1;
    if (dynamic_cast<const SphereCollider*>(&c)) return 2;
    if (dynamic_cast<const CapsuleCollider*>(&c)) return 3;
    return 0;
}

// x on a grid of 1 / grid steps (grid a power of two), rounded half away from zero.
float OnGrid(float x, float grid) {
    const float r = x * grid;
    return static_cast<float>(static_cast<long long>(r + (r >= 0.0f ? 0.5f : -0.5f))) *
           (1.0f / grid);
}

// What the shape is made from; kind is the collider's type (KindOf).
ShapeSig SignatureOf(const Collider& c, int kind) {
    ShapeSig s;
    s.kind = kind;
    s.trigger = c.isTrigger;
    switch (kind) {
        case 1: {
            auto& b = static_cast<const BoxCollider&>(c);
            s.center = b.center;
            s.size = b.size;
            break;
        }
        case 2: {
            auto& sp = static_cast<const SphereCollider&>(c);
            s.center = sp.center;
            s.radius = sp.radius;
            break;
        }
        case 3: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            s.center = cap.center;
            s.radius = cap.radius;
            s.height = cap.height;
            s.direction = cap.direction;
            break;
        }
        case 4: {
            auto& mc = static_cast<const MeshCollider&>(c);
            s.mesh = mc.sharedMesh.get();
            s.meshVersion = mc.sharedMesh ? mc.sharedMesh->version() : 0;
            s.convex = mc.convex;
            break;
        }
        default:
            break;
    }
    return s;
}

// The matrix of a transform's local placement (under its parent).
glm::mat4 LocalMatrix(const Transform& t) {
    glm::mat4 m = glm::mat4_cast(t.localRotation());
    const glm::vec3 s = t.localScale();
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = glm::vec4(t.localPosition(), 1.0f);
    return m;
}

enum class ColliderRole { None, Child, Static, Trigger };

struct ColliderRec {
    Collider* col = nullptr;
    uint32_t uid = 0;
    int kind = 0;
    bool removed = false;
    BodyRec* body = nullptr;              // the body it belongs to, nullptr: static
    std::vector<const Transform*> chain;  // its object up to (not including) the body's
    unsigned long long chainStamp = 0;
    bool chainDoomed = false;
    bool resolved = false;
    ShapeSig sig;
    ColliderRole role = ColliderRole::None;
    // Static colliders and triggers are collision objects of their own.
    std::unique_ptr<btCollisionObject> object;
    std::shared_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> triangles;
    btTransform shapeLocal = btTransform::getIdentity();
    glm::vec3 builtScale{0.0f};
    unsigned long long poseStamp = 0;
    bool warnedConcave = false;
    // Compound children: the group and the child index.
    GroupRec* group = nullptr;
    int childIndex = -1;
};

struct BodyRec {
    Rigidbody* rb = nullptr;
    uint32_t uid = 0;
    bool removed = false;
    bool excluded = false;  // its object is going at the end of the frame
    bool dirty = true;      // shape, mass or mode changed: rebuild its group
    GroupRec* group = nullptr;
    btTransform offset = btTransform::getIdentity();  // member frame in the body frame
    btVector3 comInBody{0, 0, 0};                     // its own centre of mass
    unsigned long long stamp = 0;                     // transform stamp when last in step
    glm::vec3 scale{1.0f};
    int depth = 0;
    BodyRec* weldTarget = nullptr;        // welded to this body by a fixed joint
    bool pinned = false;                  // fixed to the world by a fixed joint
    std::vector<ColliderRec*> colliders;  // solid and trigger, by uid
};

struct GroupRec {
    uint64_t serial = 0;
    std::vector<BodyRec*> members;  // by uid
    BodyRec* ref = nullptr;
    bool kinematic = false;
    bool moved = false;                  // written back after this step
    btVector3 v0{0, 0, 0}, w0{0, 0, 0};  // velocities before the step
    float mass = 0.0f;
    float maxAngular = 0.0f;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<std::shared_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btTriangleMesh>> meshes;
    std::vector<ColliderRec*> children;
    std::unique_ptr<btRigidBody> body;
};

struct JointRec {
    Joint* joint = nullptr;
    uint32_t uid = 0;
    bool removed = false;
    bool hinge = false;
    // What it was connected to when its frames were taken.
    BodyRec* owner = nullptr;
    BodyRec* connected = nullptr;
    bool toWorld = false;
    bool active = false;
    const Rigidbody* lastConnected = nullptr;
    glm::vec3 anchor{0.0f}, axis{0.0f}, connectedAnchor{0.0f};
    bool autoConfigure = true;
    btTransform frameOwner = btTransform::getIdentity();      // in the owner's object frame
    btTransform frameConnected = btTransform::getIdentity();  // connected object frame or world
    std::unique_ptr<FreeSpinHinge> constraint;
    uint64_t builtA = 0, builtB = 0;
    bool builtCollision = false;
    // Motor and limits as last handed to Bullet.
    bool motorOn = false;
    JointMotor motor;
    bool limitsOn = false;
    JointLimits limits;
};

struct ForceRec {
    ConstantForce* cf = nullptr;
    bool removed = false;
};

// One touching pair of colliders, key (low uid, high uid).
struct PairKey {
    uint32_t a = 0, b = 0;
    bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
};

struct TouchPoint {
    PairKey key;
    ColliderRec* a = nullptr;
    ColliderRec* b = nullptr;
    bool trigger = false;
    const btPersistentManifold* manifold = nullptr;
    int point = 0;
    bool aIsBody0 = true;
};

struct LivePair {
    PairKey key;
    bool trigger = false;
    Ref<Collider> a, b;
};

// ---------------------------------------------------------------- impl

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& o) : owner(o) { MakeSimulation(); }
    ~Impl() { TearDown(); }

    PhysicsWorld& owner;

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dyn;

    std::vector<std::unique_ptr<BodyRec>> bodies;  // by uid
    std::vector<std::unique_ptr<ColliderRec>> colliders;
    std::vector<std::unique_ptr<JointRec>> joints;
    std::vector<std::unique_ptr<ForceRec>> forces;
    std::vector<std::unique_ptr<GroupRec>> groups;  // by first member uid
    std::unordered_map<const GameObject*, BodyRec*> bodyByObject;
    std::vector<BodyRec*> writeOrder;         // parents first
    std::vector<const Transform*> newBodies;  // objects that got a body since the last step

    uint32_t nextUid = 1;
    uint64_t nextSerial = 1;
    int registered = 0;
    bool resetPending = false;
    bool topologyDirty = true;
    bool anyRemoved = false;
    bool writeOrderDirty = true;
    float dt = 0.02f;

    std::vector<LivePair> touching;  // after the last step, sorted by key

    // ------------------------------------------------------------ world

    void MakeSimulation() {
        config = std::make_unique<btDefaultCollisionConfiguration>();
        dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
        broadphase = std::make_unique<btDbvtBroadphase>();
        solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        dyn = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                        solver.get(), config.get());
        dyn->setGravity(ToBt(owner.gravity_));
        dyn->getDispatchInfo().m_deterministicOverlappingPairs = true;
        dyn->setForceUpdateAllAabbs(false);
        dyn->setLatencyMotionStateInterpolation(false);
    }

    void TearDown() {
        for (auto& j : joints)
            DropConstraint(*j);
        for (auto& g : groups)
            if (g->body) dyn->removeRigidBody(g->body.get());
        groups.clear();
        for (auto& c : colliders)
            DropObject(*c);
        for (auto& b : bodies)
            b->group = nullptr;
        dyn.reset();
        solver.reset();
        broadphase.reset();
        dispatcher.reset();
        config.reset();
    }

    void ResetSimulation() {
        TearDown();
        MakeSimulation();
        touching.clear();
        topologyDirty = true;
        for (auto& b : bodies)
            b->dirty = true;
        for (auto& c : colliders)
            c->resolved = false;
    }

    // ------------------------------------------------------------ bookkeeping

    void Registered() { ++registered; }
    void Unregistered() {
        if (--registered == 0) resetPending = true;
        anyRemoved = true;
        topologyDirty = true;
    }

    void DropObject(ColliderRec& c) {
        if (c.object) {
            dyn->removeCollisionObject(c.object.get());
            c.object.reset();
        }
        c.shape.reset();
        c.triangles.reset();
        c.role = ColliderRole::None;
    }

    void DropConstraint(JointRec& j) {
        if (j.constraint) {
            dyn->removeConstraint(j.constraint.get());
            j.constraint.reset();
        }
        j.builtA = j.builtB = 0;
    }

    void DropGroup(GroupRec* g) {
        if (!g) return;
        for (auto& j : joints)
            if (j->constraint && (j->builtA == g->serial || j->builtB == g->serial))
                DropConstraint(*j);
        if (g->body) {
            // Members that stay keep their motion for the body made next.
            if (!g->kinematic)
                for (BodyRec* m : g->members)
                    if (!m->removed && !m->rb->isKinematic() && !m->rb->restartFromRest_) {
                        const btRigidBody& b = *g->body;
                        const btVector3 at = b.getWorldTransform().getBasis() * m->comInBody;
                        m->rb->velocity_ =
                            ToGlm(b.getLinearVelocity() + b.getAngularVelocity().cross(at));
                        m->rb->angularVelocity_ = ToGlm(b.getAngularVelocity());
                    }
            dyn->removeRigidBody(g->body.get());
        }
        for (ColliderRec* c : g->children)
            if (c && c->group == g) {
                c->group = nullptr;
                c->childIndex = -1;
                c->role = ColliderRole::None;
            }
        for (BodyRec* m : g->members)
            if (m->group == g) m->group = nullptr;
        groups.erase(std::remove_if(groups.begin(), groups.end(),
                                    [g](const auto& p) { return p.get() == g; }),
                     groups.end());
    }

    void PurgeRemoved() {
        if (!anyRemoved) return;
        anyRemoved = false;
        // Colliders first: their groups and objects go.
        for (auto& c : colliders) {
            if (!c->removed) continue;
            if (c->group) {
                MarkDirty(c->group);
                if (c->childIndex >= 0 &&
                    c->childIndex < static_cast<int>(c->group->children.size()))
                    c->group->children[c->childIndex] = nullptr;
            }
            if (c->body) {
                // Dropped from its body's list below, all at once.
                c->body->dirty = true;
                c->body = nullptr;
            }
            DropObject(*c);
        }
        for (auto& b : bodies)
            if (b->dirty)
                b->colliders.erase(std::remove_if(b->colliders.begin(), b->colliders.end(),
                                                  [](const ColliderRec* c) { return c->removed; }),
                                   b->colliders.end());
        colliders.erase(std::remove_if(colliders.begin(), colliders.end(),
                                       [](const auto& c) { return c->removed; }),
                        colliders.end());
        for (auto& j : joints)
            if (j->removed) DropConstraint(*j);
        joints.erase(
            std::remove_if(joints.begin(), joints.end(), [](const auto& j) { return j->removed; }),
            joints.end());
        forces.erase(
            std::remove_if(forces.begin(), forces.end(), [](const auto& f) { return f->removed; }),
            forces.end());
        bool bodyGone = false;
        for (auto& b : bodies) {
            if (!b->removed) continue;
            bodyGone = true;
            if (b->group) DropGroup(b->group);
            for (ColliderRec* c : b->colliders) {
                c->body = nullptr;
                c->resolved = false;
            }
            b->colliders.clear();
        }
        if (bodyGone) {
            for (auto& j : joints)
                if ((j->owner && j->owner->removed) || (j->connected && j->connected->removed)) {
                    DropConstraint(*j);
                    j->owner = j->connected = nullptr;
                    j->active = false;
                    j->lastConnected = nullptr;
                }
            for (auto& b : bodies)
                if (b->weldTarget && b->weldTarget->removed) b->weldTarget = nullptr;
            bodies.erase(std::remove_if(bodies.begin(), bodies.end(),
                                        [](const auto& b) { return b->removed; }),
                         bodies.end());
            writeOrderDirty = true;
        }
    }

    void MarkDirty(GroupRec* g) {
        for (BodyRec* m : g->members)
            m->dirty = true;
    }

    void DetachCollider(ColliderRec& c) {
        if (!c.body) return;
        auto& list = c.body->colliders;
        list.erase(std::remove(list.begin(), list.end(), &c), list.end());
        c.body->dirty = true;
        c.body = nullptr;
    }

    void AttachCollider(ColliderRec& c, BodyRec* b) {
        c.body = b;
        if (!b) return;
        auto& list = b->colliders;
        auto it = std::lower_bound(
            list.begin(), list.end(), &c,
            [](const ColliderRec* x, const ColliderRec* y) { return x->uid < y->uid; });
        list.insert(it, &c);
        b->dirty = true;
    }

    // ------------------------------------------------------------ polling

    void PollBodies() {
        for (auto& bp : bodies) {
            BodyRec& b = *bp;
            const bool doomed = Doomed(b.rb->gameObject());
            if (doomed != b.excluded) {
                b.excluded = doomed;
                topologyDirty = true;
                b.dirty = true;
            }
            const Transform& t = b.rb->transform();
            const glm::vec3 s = t.lossyScale();
            if (s != b.scale) {
                b.scale = s;
                b.dirty = true;
            }
            const int depth = DepthOf(t);
            if (depth != b.depth) {
                b.depth = depth;
                writeOrderDirty = true;
            }
        }
    }

    BodyRec* LiveBody(Rigidbody* rb) const {
        if (!rb || !rb->record_ || rb->physics_ != &owner) return nullptr;
        auto* b = static_cast<BodyRec*>(rb->record_);
        return (b->removed || b->excluded) ? nullptr : b;
    }

    BodyRec* BodyOnObject(const GameObject& o) const {
        auto it = bodyByObject.find(&o);
        if (it == bodyByObject.end()) return nullptr;
        return (it->second->removed || it->second->excluded) ? nullptr : it->second;
    }

    void PollJoints() {
        for (auto& b : bodies) {
            b->weldTarget = nullptr;
            b->pinned = false;
        }
        for (auto& jp : joints) {
            JointRec& j = *jp;
            Joint& joint = *j.joint;
            BodyRec* ownerBody = BodyOnObject(joint.gameObject());
            Rigidbody* target = joint.connectedBody.Get();
            BodyRec* connected = target ? LiveBody(target) : nullptr;
            const bool wantsTarget = target != nullptr || joint.connectedBody.IsDestroyed();
            bool active = ownerBody && !joint.broken_ && (!wantsTarget || connected) &&
                          connected != ownerBody;
            const bool toWorld = active && !connected;
            const bool changed = active != j.active || ownerBody != j.owner ||
                                 connected != j.connected || target != j.lastConnected ||
                                 joint.anchor != j.anchor || joint.axis != j.axis ||
                                 joint.autoConfigureConnectedAnchor != j.autoConfigure ||
                                 joint.connectedAnchor != j.connectedAnchor;
            if (changed) {
                DropConstraint(j);
                j.active = active;
                j.owner = ownerBody;
                j.connected = connected;
                j.toWorld = toWorld;
                j.lastConnected = target;
                j.anchor = joint.anchor;
                j.axis = joint.axis;
                j.autoConfigure = joint.autoConfigureConnectedAnchor;
                j.connectedAnchor = joint.connectedAnchor;
                if (active) TakeFrames(j);
                if (!j.hinge) {
                    topologyDirty = true;
                    if (ownerBody) ownerBody->dirty = true;
                    if (connected) connected->dirty = true;
                }
            }
            if (!j.hinge && j.active) {
                if (j.toWorld)
                    j.owner->pinned = true;
                else if (!j.owner->weldTarget)
                    j.owner->weldTarget = j.connected;
            }
        }
        // A change of pinning needs a rebuild: the group turns immovable or free.
        for (auto& b : bodies)
            if (b->group && !b->excluded) {
                bool pinnedNow = false;
                for (BodyRec* m : b->group->members)
                    pinnedNow = pinnedNow || m->pinned;
                const bool kinematicNow = pinnedNow || AnyKinematic(*b->group);
                if (kinematicNow != b->group->kinematic) b->dirty = true;
            }
    }

    static bool AnyKinematic(const GroupRec& g) {
        for (const BodyRec* m : g.members)
            if (m->rb->isKinematic()) return true;
        return false;
    }

    // The joint's rest pose: both frames from where the two objects are now.
    void TakeFrames(JointRec& j) {
        const Transform& ot = j.joint->transform();
        const btTransform ownerPose = PoseOf(ot);
        const glm::vec3 anchorWorld = ot.TransformPoint(j.anchor);
        glm::vec3 axisWorld = ot.rotation() * j.axis;
        if (glm::length(axisWorld) < 1e-6f) axisWorld = ot.rotation() * glm::vec3(1, 0, 0);
        btVector3 z = ToBt(glm::normalize(axisWorld));
        btVector3 x, y;
        btPlaneSpace1(z, x, y);
        btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
        const btTransform frameWorld(basis, ToBt(anchorWorld));
        j.frameOwner = ownerPose.inverse() * frameWorld;
        if (j.connected) {
            const Transform& ct = j.connected->rb->transform();
            const btTransform connPose = PoseOf(ct);
            if (j.autoConfigure) {
                j.frameConnected = connPose.inverse() * frameWorld;
            } else {
                const btTransform f(basis, ToBt(ct.TransformPoint(j.connectedAnchor)));
                j.frameConnected = connPose.inverse() * f;
            }
        } else {
            j.frameConnected =
                j.autoConfigure ? frameWorld : btTransform(basis, ToBt(j.connectedAnchor));
        }
    }

    // Walks the collider's object up to its body (or the root) and notes what it
    // passes, so that a change anywhere on the way is seen cheaply later.
    void Resolve(ColliderRec& c) {
        c.chain.clear();
        BodyRec* found = nullptr;
        bool doomed = false;
        unsigned long long stamp = 0;
        for (const Transform* t = &c.col->transform(); t; t = t->parent()) {
            const GameObject& o = t->gameObject();
            auto it = bodyByObject.find(&o);
            if (it != bodyByObject.end() && !it->second->removed) {
                found = it->second;
                break;
            }
            c.chain.push_back(t);
            stamp = std::max(stamp, t->LocalStamp());
            doomed = doomed || o.IsDestroying();
        }
        if (found != c.body) {
            DetachCollider(c);
            AttachCollider(c, found);
        } else if (found && stamp != c.chainStamp) {
            found->dirty = true;
        }
        c.chainStamp = stamp;
        c.chainDoomed = doomed;
        c.resolved = true;
    }

    void PollColliders() {
        for (auto& cp : colliders) {
            ColliderRec& c = *cp;
            bool again = !c.resolved;
            // A new body between the collider and its old body takes it over.
            for (size_t i = 0; i < newBodies.size() && !again; ++i)
                again = std::find(c.chain.begin(), c.chain.end(), newBodies[i]) != c.chain.end();
            if (again) {
                Resolve(c);
            } else {
                unsigned long long stamp = 0;
                bool doomed = false;
                for (const Transform* t : c.chain) {
                    stamp = std::max(stamp, t->LocalStamp());
                    doomed = doomed || t->gameObject().IsDestroying();
                }
                if (stamp != c.chainStamp) Resolve(c);
                if (doomed != c.chainDoomed) {
                    c.chainDoomed = doomed;
                    if (c.body) c.body->dirty = true;
                }
            }
            const ShapeSig sig = SignatureOf(*c.col, c.kind);
            if (!(sig == c.sig)) {
                c.sig = sig;
                if (c.body) c.body->dirty = true;
                c.builtScale = glm::vec3(0.0f);  // static and trigger shapes rebuild
            }
        }
    }

    // ------------------------------------------------------------ shapes

    struct Built {
        std::shared_ptr<btCollisionShape> shape;
        std::unique_ptr<btTriangleMesh> triangles;
        btTransform local = btTransform::getIdentity();  // in the frame of `rel`
        float volume = 0.0f;
    };

    // The collider's shape with everything of `rel` (collider object to target
    // frame, scale included) baked in, except its rigid part, which goes into
    // `local` for primitives.
    bool BuildShape(ColliderRec& c, const glm::mat4& rel, bool allowConcave, Built& out) {
        Decomposed d;
        if (c.sig.kind != 4) d = Decompose(rel);
        const glm::vec3 s = glm::abs(d.scale);
        switch (c.sig.kind) {
            case 1: {
                auto* b = static_cast<BoxCollider*>(c.col);
                const glm::vec3 half = 0.5f * glm::abs(b->size) * s;
                if (half.x <= 0 || half.y <= 0 || half.z <= 0) return false;
                auto box = std::make_unique<btBoxShape>(ToBt(half));
                const float minHalf = std::min({half.x, half.y, half.z});
                box->setMargin(std::min(0.04f, 0.25f * minHalf));
                out.shape = std::move(box);
                out.local = btTransform(d.pose.getRotation(),
                                        ToBt(glm::vec3(rel * glm::vec4(b->center, 1.0f))));
                out.volume = 8.0f * half.x * half.y * half.z;
                return true;
            }
            case 2: {
                auto* sp = static_cast<SphereCollider*>(c.col);
                const float r = std::abs(sp->radius) * std::max({s.x, s.y, s.z});
                if (r <= 0) return false;
                out.shape = std::make_unique<btSphereShape>(r);
                out.local = btTransform(d.pose.getRotation(),
                                        ToBt(glm::vec3(rel * glm::vec4(sp->center, 1.0f))));
                out.volume = 4.0f / 3.0f * kPi * r * r * r;
                return true;
            }
            case 3: {
                auto* cap = static_cast<CapsuleCollider*>(c.col);
                const int dir = std::clamp(cap->direction, 0, 2);
                const float across = std::max(s[(dir + 1) % 3], s[(dir + 2) % 3]);
                const float r = std::abs(cap->radius) * across;
                const float h = std::max(0.0f, std::abs(cap->height) * s[dir] - 2.0f * r);
                if (r <= 0) return false;
                if (dir == 0)
                    out.shape = std::make_unique<btCapsuleShapeX>(r, h);
                else if (dir == 1)
                    out.shape = std::make_unique<btCapsuleShape>(r, h);
                else
                    out.shape = std::make_unique<btCapsuleShapeZ>(r, h);
                out.local = btTransform(d.pose.getRotation(),
                                        ToBt(glm::vec3(rel * glm::vec4(cap->center, 1.0f))));
                out.volume = kPi * r * r * (h + 4.0f / 3.0f * r);
                return true;
            }
            case 4: {
                auto* mc = static_cast<MeshCollider*>(c.col);
                if (!mc->sharedMesh || mc->sharedMesh->vertices().empty()) return false;
                const auto& verts = mc->sharedMesh->vertices();
                if (!mc->convex && allowConcave && !mc->sharedMesh->triangles().empty()) {
                    const auto& tris = mc->sharedMesh->triangles();
                    auto mesh = std::make_unique<btTriangleMesh>();
                    const int n = static_cast<int>(verts.size());
                    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
                        if (tris[i] < 0 || tris[i] >= n || tris[i + 1] < 0 || tris[i + 1] >= n ||
                            tris[i + 2] < 0 || tris[i + 2] >= n)
                            continue;
                        auto p = [&](int k) {
                            return ToBt(glm::vec3(rel * glm::vec4(verts[tris[i + k]], 1.0f)));
                        };
                        mesh->addTriangle(p(0), p(1), p(2), false);
                    }
                    if (mesh->getNumTriangles() == 0) return false;
                    out.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
                    out.triangles = std::move(mesh);
                    out.local = btTransform::getIdentity();
                    return true;
                }
                if (!mc->convex && !c.warnedConcave && !allowConcave) {
                    c.warnedConcave = true;
                    Log::WarningF("mesh collider on \"{}\" is not convex; a body uses its hull",
                                  mc->gameObject().name());
                }
                // Unique points in the target frame, around their centroid.
                static thread_local std::vector<glm::vec3> pts;
                pts.clear();
                for (const glm::vec3& v : verts) {
                    // Leg meshes repeat each corner three times in a row.
                    if (!pts.empty() && pts.back() == v) continue;
                    if (verts.size() <= 256 && std::find(pts.begin(), pts.end(), v) != pts.end())
                        continue;
                    pts.push_back(v);
                }
                for (glm::vec3& p : pts)
                    p = glm::vec3(rel * glm::vec4(p, 1.0f));
                glm::vec3 centroid(0.0f), lo(pts[0]), hi(pts[0]);
                for (const glm::vec3& p : pts) {
                    centroid += p;
                    lo = glm::min(lo, p);
                    hi = glm::max(hi, p);
                }
                centroid /= static_cast<float>(pts.size());
                static thread_local std::vector<btVector3> centred;
                centred.clear();
                // On a fine grid, so that the two legs of one stroke, built the
                // same way, share their pieces' hulls.
                uint64_t key = 1469598103934665603ull;
                for (const glm::vec3& p : pts) {
                    const glm::vec3 off = p - centroid;
                    const glm::vec3 q(OnGrid(off.x, kGrid), OnGrid(off.y, kGrid),
                                      OnGrid(off.z, kGrid));
                    centred.push_back(ToBt(q));
                    for (int i = 0; i < 3; ++i) {
                        uint32_t bits;
                        std::memcpy(&bits, &q[i], sizeof bits);
                        key = (key ^ bits) * 1099511628211ull;
                    }
                }
                if (auto shared = FindHull(key, centred)) {
                    out.shape = std::move(shared);
                } else {
                    auto hull = std::make_shared<btConvexHullShape>(
                        &centred[0].x(), static_cast<int>(centred.size()), sizeof(btVector3));
                    if (pts.size() > 64) hull->optimizeConvexHull();
                    hull->setMargin(kHullMargin);
                    hull->recalcLocalAabb();
                    hulls[key].push_back({centred, hull});
                    out.shape = std::move(hull);
                }
                out.local = btTransform(btQuaternion::getIdentity(), ToBt(centroid));
                const glm::vec3 ext = glm::max(hi - lo, glm::vec3(2.0f * kHullMargin));
                out.volume = ext.x * ext.y * ext.z;
                return true;
            }
            default:
                return false;
        }
    }

    // Hulls made during this sync, by their points.
    struct Hull {
        std::vector<btVector3> points;
        std::shared_ptr<btCollisionShape> shape;
    };
    std::unordered_map<uint64_t, std::vector<Hull>> hulls;
    static constexpr float kGrid = 1048576.0f;  // 2^20 steps per unit

    std::shared_ptr<btCollisionShape> FindHull(uint64_t key, const std::vector<btVector3>& pts) {
        auto it = hulls.find(key);
        if (it == hulls.end()) return nullptr;
        for (const Hull& h : it->second)
            if (h.points.size() == pts.size() &&
                std::equal(pts.begin(), pts.end(), h.points.begin()))
                return h.shape;
        return nullptr;
    }

    // ------------------------------------------------------------ groups

    void Regroup() {
        // Bodies welded together (fixed joints) become one simulated body.
        std::vector<BodyRec*> live;
        for (auto& b : bodies)
            if (!b->excluded) live.push_back(b.get());
        std::unordered_map<BodyRec*, BodyRec*> parent;
        for (BodyRec* b : live)
            parent[b] = b;
        auto find = [&](BodyRec* b) {
            while (parent[b] != b) {
                parent[b] = parent[parent[b]];
                b = parent[b];
            }
            return b;
        };
        for (BodyRec* b : live)
            if (b->weldTarget && parent.count(b->weldTarget)) {
                BodyRec* x = find(b);
                BodyRec* y = find(b->weldTarget);
                if (x != y) (x->uid < y->uid ? parent[y] = x : parent[x] = y);
            }
        std::vector<std::vector<BodyRec*>> sets;
        std::unordered_map<BodyRec*, size_t> setOf;
        for (BodyRec* b : live) {
            BodyRec* r = find(b);
            auto it = setOf.find(r);
            if (it == setOf.end()) {
                setOf[r] = sets.size();
                sets.push_back({b});
            } else {
                sets[it->second].push_back(b);
            }
        }
        // Keep groups whose members are the same; rebuild the others.
        std::vector<GroupRec*> keep;
        for (auto& set : sets) {
            GroupRec* g = set[0]->group;
            if (g && g->members == set) {
                keep.push_back(g);
            } else {
                for (BodyRec* m : set)
                    m->dirty = true;
            }
        }
        std::vector<uint64_t> stale;
        for (auto& g : groups)
            if (std::find(keep.begin(), keep.end(), g.get()) == keep.end())
                stale.push_back(g->serial);
        for (auto& set : sets) {
            bool dirty = false;
            for (BodyRec* m : set)
                dirty = dirty || m->dirty;
            if (dirty) BuildGroup(set);
        }
        for (uint64_t serial : stale)
            for (auto& g : groups)
                if (g->serial == serial) {
                    DropGroup(g.get());
                    break;
                }
        // The excluded bodies are out of the simulation.
        for (auto& b : bodies)
            if (b->excluded && b->group) DropGroup(b->group);
        std::sort(groups.begin(), groups.end(), [](const auto& x, const auto& y) {
            return x->members[0]->uid < y->members[0]->uid;
        });
        writeOrderDirty = true;
    }

    void RebuildDirtyGroups() {
        std::vector<std::vector<BodyRec*>> sets;
        for (auto& g : groups) {
            bool dirty = false;
            for (BodyRec* m : g->members)
                dirty = dirty || m->dirty;
            if (dirty) sets.push_back(g->members);
        }
        for (auto& b : bodies)
            if (!b->group && !b->excluded && b->dirty) sets.push_back({b.get()});
        for (auto& set : sets)
            BuildGroup(set);
        if (!sets.empty()) {
            std::sort(groups.begin(), groups.end(), [](const auto& x, const auto& y) {
                return x->members[0]->uid < y->members[0]->uid;
            });
            writeOrderDirty = true;
        }
    }

    void BuildGroup(const std::vector<BodyRec*>& set) {
        // What the old simulation knew, to carry the motion over.
        BodyRec* ref = set[0];
        for (BodyRec* m : set)
            if (!m->weldTarget || std::find(set.begin(), set.end(), m->weldTarget) == set.end()) {
                ref = m;
                break;
            }
        std::vector<GroupRec*> old;
        for (BodyRec* m : set)
            if (m->group && std::find(old.begin(), old.end(), m->group) == old.end())
                old.push_back(m->group);
        for (GroupRec* g : old)
            DropGroup(g);

        auto g = std::make_unique<GroupRec>();
        g->serial = nextSerial++;
        g->members = set;
        g->ref = ref;
        bool pinned = false;
        g->maxAngular = ref->rb->maxAngularVelocity();
        for (BodyRec* m : set) {
            pinned = pinned || m->pinned;
            g->mass += std::max(0.0f, m->rb->mass());
            g->maxAngular = std::min(g->maxAngular, m->rb->maxAngularVelocity());
        }
        g->kinematic = pinned || AnyKinematic(*g);
        if (!(g->mass > 0.0f)) g->mass = 1e-3f;

        const btTransform refPose = PoseOf(ref->rb->transform());
        const btTransform refPoseInv = refPose.inverse();

        // Children in the reference member's frame, and the mass they carry.
        struct Child {
            ColliderRec* c;
            Built built;
            float mass;
        };
        std::vector<Child> kids;
        struct PointMass {
            btVector3 at;
            float mass;
        };
        std::vector<PointMass> points;
        std::vector<btVector3> memberComRef(set.size());
        std::vector<btTransform> memberPose(set.size());
        for (size_t mi = 0; mi < set.size(); ++mi) {
            BodyRec* m = set[mi];
            const size_t first = kids.size();
            float volume = 0.0f;
            memberPose[mi] = PoseOf(m->rb->transform());
            // Shapes are made in the member's own frame (its scale baked in)
            // and placed from there into the reference member's frame.
            const btTransform memberRef = refPoseInv * memberPose[mi];
            const glm::mat4 memberScale =
                ToMat(memberPose[mi].inverse()) * m->rb->transform().localToWorldMatrix();
            for (ColliderRec* c : m->colliders) {
                if (c->removed || c->chainDoomed || c->sig.trigger || !c->col->enabled()) continue;
                Child k{c, {}, 0.0f};
                // Down from the member through the collider's own parents.
                glm::mat4 rel = memberScale;
                for (size_t i = c->chain.size(); i-- > 0;)
                    rel = rel * LocalMatrix(*c->chain[i]);
                if (!BuildShape(*c, rel, false, k.built)) continue;
                k.built.local = memberRef * k.built.local;
                volume += k.built.volume;
                kids.push_back(std::move(k));
            }
            const float mm = std::max(0.0f, m->rb->mass());
            btVector3 com(0, 0, 0);
            if (kids.size() == first) {
                points.push_back({memberRef.getOrigin(), mm});
                com = memberRef.getOrigin();
            } else {
                float wsum = 0.0f;
                for (size_t i = first; i < kids.size(); ++i) {
                    const float share = volume > 0 ? kids[i].built.volume / volume
                                                   : 1.0f / static_cast<float>(kids.size() - first);
                    kids[i].mass = mm * share;
                    com += kids[i].built.local.getOrigin() * share;
                    wsum += share;
                }
                if (wsum > 0) com /= wsum;
            }
            memberComRef[mi] = com;
        }

        // Mass properties: centre of mass and principal axes of the whole.
        btVector3 com(0, 0, 0);
        float total = 0.0f;
        for (const Child& k : kids) {
            com += k.built.local.getOrigin() * k.mass;
            total += k.mass;
        }
        for (const PointMass& p : points) {
            com += p.at * p.mass;
            total += p.mass;
        }
        if (total > 0)
            com /= total;
        else if (!kids.empty())
            com = kids[0].built.local.getOrigin();
        btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
        auto addParallel = [&](const btVector3& at, float mass) {
            const btVector3 d = at - com;
            const btScalar dd = d.length2();
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    tensor[r][c] += mass * ((r == c ? dd : 0) - d[r] * d[c]);
        };
        for (const Child& k : kids) {
            btVector3 li(0, 0, 0);
            k.built.shape->calculateLocalInertia(k.mass, li);
            const btMatrix3x3& b = k.built.local.getBasis();
            btMatrix3x3 diag(li.x(), 0, 0, 0, li.y(), 0, 0, 0, li.z());
            const btMatrix3x3 rotated = b * diag * b.transpose();
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    tensor[r][c] += rotated[r][c];
            addParallel(k.built.local.getOrigin(), k.mass);
        }
        for (const PointMass& p : points) {
            // A body without colliders is taken as a small ball.
            const float radius = kids.empty() && points.size() == 1 ? 0.5f : 0.1f;
            const float i = 0.4f * p.mass * radius * radius;
            for (int r = 0; r < 3; ++r)
                tensor[r][r] += i;
            addParallel(p.at, p.mass);
        }
        btMatrix3x3 axes;
        axes.setIdentity();
        btMatrix3x3 diag = tensor;
        diag.diagonalize(axes, btScalar(1e-7), 24);
        btVector3 inertia(diag[0][0], diag[1][1], diag[2][2]);
        // Scale to the body's mass (children shares already sum to it, but a
        // body of zero mass still needs sane numbers).
        if (total > 0 && std::abs(total - g->mass) > 1e-6f) inertia *= g->mass / total;
        for (int i = 0; i < 3; ++i)
            if (!(inertia[i] > 1e-7f)) inertia[i] = 1e-7f;
        const btTransform principal(axes, com);
        const btTransform principalInv = principal.inverse();

        g->compound = std::make_unique<Compound>(static_cast<int>(kids.size()));
        for (Child& k : kids) {
            g->compound->addChildShape(principalInv * k.built.local, k.built.shape.get());
            k.c->group = g.get();
            k.c->childIndex = static_cast<int>(g->children.size());
            k.c->role = ColliderRole::Child;
            g->children.push_back(k.c);
            g->shapes.push_back(std::move(k.built.shape));
        }
        for (size_t mi = 0; mi < set.size(); ++mi) {
            BodyRec* m = set[mi];
            m->group = g.get();
            m->offset = principalInv * (refPoseInv * memberPose[mi]);
            m->comInBody = principalInv * memberComRef[mi];
            m->dirty = false;
            m->stamp = m->rb->transform().WorldStamp();
        }

        const btTransform bodyPose = refPose * principal;
        btRigidBody::btRigidBodyConstructionInfo info(g->kinematic ? 0.0f : g->mass, nullptr,
                                                      g->compound.get(),
                                                      g->kinematic ? btVector3(0, 0, 0) : inertia);
        info.m_startWorldTransform = bodyPose;
        info.m_friction = 0.6f;
        info.m_restitution = 0.0f;
        info.m_linearDamping = std::clamp(1.0f - std::exp(-ref->rb->drag()), 0.0f, 1.0f);
        info.m_angularDamping = std::clamp(1.0f - std::exp(-ref->rb->angularDrag()), 0.0f, 1.0f);
        g->body = std::make_unique<btRigidBody>(info);
        btRigidBody& body = *g->body;
        body.setUserPointer(g.get());
        body.setUserIndex(static_cast<int>(ref->uid));
        body.setCollisionFlags(body.getCollisionFlags() |
                               btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
                               (g->kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : 0));
        body.setActivationState(DISABLE_DEACTIVATION);
        body.setSleepingThresholds(0, 0);
        const unsigned frozen = ref->rb->constraints();
        body.setLinearFactor(btVector3(frozen & FreezePositionX ? 0 : 1,
                                       frozen & FreezePositionY ? 0 : 1,
                                       frozen & FreezePositionZ ? 0 : 1));
        body.setAngularFactor(btVector3(frozen & FreezeRotationX ? 0 : 1,
                                        frozen & FreezeRotationY ? 0 : 1,
                                        frozen & FreezeRotationZ ? 0 : 1));
        bool continuous = false;
        for (BodyRec* m : set)
            continuous =
                continuous || m->rb->collisionDetectionMode() == CollisionDetectionMode::Continuous;
        if (continuous && !kids.empty()) {
            btVector3 lo, hi;
            g->compound->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 ext = hi - lo;
            const float thin = std::max(0.01f, std::min({ext.x(), ext.y(), ext.z()}));
            body.setCcdMotionThreshold(0.5f * thin);
            body.setCcdSweptSphereRadius(0.3f * thin);
        }
        if (g->kinematic) {
            dyn->addRigidBody(&body, kGroupKinematic, kMaskKinematic);
        } else {
            dyn->addRigidBody(&body, kGroupDynamic, kMaskDynamic);
            float gravityMass = 0.0f;
            for (BodyRec* m : set)
                if (m->rb->useGravity()) gravityMass += std::max(0.0f, m->rb->mass());
            const float share = g->mass > 0 ? gravityMass / g->mass : 0.0f;
            body.setGravity(ToBt(owner.gravity_ * share));
            if (share != 1.0f) body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            // The motion it had (kept when its old body went, or set by game
            // code), taken at the reference member's centre of mass.
            const btVector3 newCom = body.getCenterOfMassPosition();
            const Rigidbody& r = *ref->rb;
            for (BodyRec* m : set)
                m->rb->restartFromRest_ = false;
            const btVector3 w = ToBt(r.angularVelocity_);
            const btVector3 refCom = bodyPose * ref->comInBody;
            body.setLinearVelocity(ToBt(r.velocity_) + w.cross(newCom - refCom));
            body.setAngularVelocity(w);
        }
        groups.push_back(std::move(g));
    }

    void RefreshWriteOrder() {
        if (!writeOrderDirty) return;
        writeOrderDirty = false;
        writeOrder.clear();
        for (auto& g : groups)
            for (BodyRec* m : g->members)
                writeOrder.push_back(m);
        std::stable_sort(writeOrder.begin(), writeOrder.end(),
                         [](const BodyRec* a, const BodyRec* b) { return a->depth < b->depth; });
    }

    // ------------------------------------------------------------ statics, triggers

    void SyncLoneColliders() {
        for (auto& cp : colliders) {
            ColliderRec& c = *cp;
            const bool trigger = c.sig.trigger;
            const bool enabled = c.col->enabled() && !c.chainDoomed;
            const bool lone = enabled && (trigger || (!c.body && c.sig.kind != 0));
            const bool bodyLive = !c.body || (c.body->group && !c.body->excluded);
            if (!lone || !bodyLive) {
                if (c.object) DropObject(c);
                continue;
            }
            const Transform& t = c.col->transform();
            const unsigned long long stamp = t.WorldStamp();
            if (c.object && stamp == c.poseStamp && !c.body) continue;
            const glm::mat4 world = t.localToWorldMatrix();
            const Decomposed d = Decompose(world);
            const glm::vec3 scale = glm::abs(d.scale);
            const ColliderRole role = trigger ? ColliderRole::Trigger : ColliderRole::Static;
            if (!c.object || scale != c.builtScale || role != c.role) {
                DropObject(c);
                Built built;
                const glm::mat4 rel = ToMat(d.pose.inverse()) * world;
                if (!BuildShape(c, rel, !trigger, built)) {
                    c.builtScale = scale;
                    c.poseStamp = stamp;
                    continue;
                }
                c.shape = std::move(built.shape);
                c.triangles = std::move(built.triangles);
                c.shapeLocal = built.local;
                c.builtScale = scale;
                c.role = role;
                c.object = std::make_unique<btCollisionObject>();
                c.object->setCollisionShape(c.shape.get());
                c.object->setUserPointer(&c);
                c.object->setUserIndex(-static_cast<int>(c.uid));
                int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
                if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
                flags |= c.body ? btCollisionObject::CF_KINEMATIC_OBJECT
                                : btCollisionObject::CF_STATIC_OBJECT;
                c.object->setCollisionFlags(flags);
                c.object->setWorldTransform(d.pose * c.shapeLocal);
                c.object->setActivationState(DISABLE_DEACTIVATION);
                if (trigger)
                    dyn->addCollisionObject(c.object.get(), kGroupTrigger, kMaskTrigger);
                else
                    dyn->addCollisionObject(c.object.get(), kGroupStatic, kMaskStatic);
            } else {
                c.object->setWorldTransform(d.pose * c.shapeLocal);
                c.object->setInterpolationWorldTransform(d.pose * c.shapeLocal);
                dyn->updateSingleAabb(c.object.get());
            }
            c.poseStamp = stamp;
        }
    }

    // ------------------------------------------------------------ joints

    void SyncJoints() {
        for (auto& jp : joints) {
            JointRec& j = *jp;
            if (!j.hinge) continue;
            HingeJoint& h = static_cast<HingeJoint&>(*j.joint);
            if (!j.active || !j.owner->group || (j.connected && !j.connected->group)) {
                DropConstraint(j);
                continue;
            }
            GroupRec* ga = j.owner->group;
            GroupRec* gb = j.connected ? j.connected->group : nullptr;
            if (ga == gb) {  // welded together: nothing can turn
                DropConstraint(j);
                continue;
            }
            const uint64_t sb = gb ? gb->serial : 0;
            if (j.constraint &&
                (j.builtA != ga->serial || j.builtB != sb || j.builtCollision != h.enableCollision))
                DropConstraint(j);
            if (!j.constraint) {
                const btTransform fa = j.owner->offset * j.frameOwner;
                btRigidBody& fixed = btTypedConstraint::getFixedBody();
                btRigidBody& rbB = gb ? *gb->body : fixed;
                const btTransform fb =
                    gb ? j.connected->offset * j.frameConnected : j.frameConnected;
                j.constraint = std::make_unique<FreeSpinHinge>(*ga->body, rbB, fa, fb, false);
                if (std::isfinite(h.breakForce) || std::isfinite(h.breakTorque))
                    j.constraint->setBreakingImpulseThreshold(
                        std::min(h.breakForce, h.breakTorque) * dt);
                dyn->addConstraint(j.constraint.get(), !h.enableCollision);
                j.builtA = ga->serial;
                j.builtB = sb;
                j.builtCollision = h.enableCollision;
                j.motorOn = false;
                j.motor = JointMotor{};
                j.limitsOn = false;
                j.limits = JointLimits{};
                j.constraint->enableAngularMotor(false, 0, 0);
                j.constraint->setLimit(1, -1);
            }
            FreeSpinHinge& c = *j.constraint;
            const bool motorChanged =
                h.useMotor != j.motorOn || h.motor.targetVelocity != j.motor.targetVelocity ||
                h.motor.force != j.motor.force || h.motor.freeSpin != j.motor.freeSpin;
            if (motorChanged) {
                j.motorOn = h.useMotor;
                j.motor = h.motor;
                c.freeSpin = h.motor.freeSpin;
                c.enableAngularMotor(h.useMotor, h.motor.targetVelocity * kPi / 180.0f,
                                     std::max(0.0f, h.motor.force) * dt);
                ga->body->activate(true);
                if (gb) gb->body->activate(true);
            }
            if (h.useLimits != j.limitsOn || h.limits.min != j.limits.min ||
                h.limits.max != j.limits.max) {
                j.limitsOn = h.useLimits;
                j.limits = h.limits;
                if (h.useLimits)
                    c.setLimit(h.limits.min * kPi / 180.0f, h.limits.max * kPi / 180.0f);
                else
                    c.setLimit(1, -1);
            }
        }
    }

    // ------------------------------------------------------------ game moves, forces

    void ApplyGameMoves() {
        for (auto& gp : groups) {
            GroupRec& g = *gp;
            g.moved = !g.kinematic;
            btRigidBody& body = *g.body;
            // Transforms set by game code: the reference member leads.
            BodyRec* driver = nullptr;
            for (BodyRec* m : g.members)
                if (m->rb->transform().WorldStamp() != m->stamp)
                    if (!driver || m == g.ref) driver = m;
            if (driver) {
                const btTransform pose = PoseOf(driver->rb->transform()) * driver->offset.inverse();
                body.setWorldTransform(pose);
                body.setInterpolationWorldTransform(pose);
                dyn->updateSingleAabb(&body);
                for (BodyRec* m : g.members)
                    m->stamp = m->rb->transform().WorldStamp();
                if (g.kinematic) g.moved = true;
            }
            for (BodyRec* m : g.members) {
                Rigidbody& rb = *m->rb;
                if (!rb.hasMovePosition_ && !rb.hasMoveRotation_) continue;
                const btTransform now = body.getWorldTransform() * m->offset;
                btTransform target = now;
                if (rb.hasMovePosition_) target.setOrigin(ToBt(rb.movePosition_));
                if (rb.hasMoveRotation_) target.setRotation(ToBt(glm::normalize(rb.moveRotation_)));
                rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
                const btTransform pose = target * m->offset.inverse();
                body.setWorldTransform(pose);
                if (!g.kinematic) body.setInterpolationWorldTransform(pose);
                g.moved = true;
            }
        }
        // Bodies outside the simulation drop their moves.
        for (auto& b : bodies)
            if (!b->group) b->rb->hasMovePosition_ = b->rb->hasMoveRotation_ = false;
    }

    void ApplyForces() {
        for (auto& fp : forces) {
            if (fp->removed) continue;
            ConstantForce& cf = *fp->cf;
            Rigidbody* rb = cf.gameObject().GetComponent<Rigidbody>();
            if (!rb) continue;
            const glm::quat q = rb->transform().rotation();
            rb->pendingForce_ += cf.force + q * cf.relativeForce;
            rb->pendingTorque_ += cf.torque + q * cf.relativeTorque;
        }
        for (auto& bp : bodies) {
            BodyRec& b = *bp;
            Rigidbody& rb = *b.rb;
            const bool any =
                rb.pendingForce_ != glm::vec3(0.0f) || rb.pendingTorque_ != glm::vec3(0.0f);
            if (!any) continue;
            if (b.group && !b.group->kinematic) {
                btRigidBody& body = *b.group->body;
                const btVector3 rel = body.getWorldTransform().getBasis() * b.comInBody;
                body.applyForce(ToBt(rb.pendingForce_), rel);
                body.applyTorque(ToBt(rb.pendingTorque_));
            }
            rb.pendingForce_ = glm::vec3(0.0f);
            rb.pendingTorque_ = glm::vec3(0.0f);
        }
    }

    // ------------------------------------------------------------ the step

    void Sync() {
        PurgeRemoved();
        if (resetPending) {
            resetPending = false;
            ResetSimulation();
        }
        PollBodies();
        PollJoints();
        PollColliders();
        newBodies.clear();
        if (topologyDirty) {
            Regroup();
            topologyDirty = false;
        } else {
            RebuildDirtyGroups();
        }
        hulls.clear();
        RefreshWriteOrder();
        SyncLoneColliders();
        SyncJoints();
        ApplyGameMoves();
        ApplyForces();
    }

    void WriteBack() {
        for (auto& gp : groups) {
            GroupRec& g = *gp;
            if (g.kinematic || !g.body) continue;
            btRigidBody& body = *g.body;
            // Nothing in the game turns faster than its body allows.
            const btVector3 w = body.getAngularVelocity();
            const btScalar speed = w.length();
            if (speed > g.maxAngular && speed > 0)
                body.setAngularVelocity(w * (g.maxAngular / speed));
            if (!Finite(body.getWorldTransform())) {
                Log::ErrorF("physics body \"{}\" left the finite world; it is stopped",
                            g.ref->rb->gameObject().name());
                const btTransform back = PoseOf(g.ref->rb->transform()) * g.ref->offset.inverse();
                body.setWorldTransform(back);
                body.setInterpolationWorldTransform(back);
                body.setLinearVelocity(btVector3(0, 0, 0));
                body.setAngularVelocity(btVector3(0, 0, 0));
            }
        }
        for (BodyRec* m : writeOrder) {
            GroupRec& g = *m->group;
            if (!g.moved) continue;
            const btTransform pose = g.body->getWorldTransform() * m->offset;
            Transform& t = m->rb->transform();
            t.SetPositionAndRotation(ToGlm(pose.getOrigin()), ToGlm(pose.getRotation()));
        }
        for (BodyRec* m : writeOrder)
            if (m->group->moved) m->stamp = m->rb->transform().WorldStamp();
    }

    // Colliders of a collision object at a contact: the child of a compound
    // or the lone collider itself.
    ColliderRec* ColliderAt(const btCollisionObject* o, int index) const {
        if (o->getUserIndex() < 0) return static_cast<ColliderRec*>(o->getUserPointer());
        auto* g = static_cast<GroupRec*>(o->getUserPointer());
        if (!g || index < 0 || index >= static_cast<int>(g->children.size())) return nullptr;
        return g->children[index];
    }

    GroupRec* GroupOf(const ColliderRec& c) const {
        if (c.role == ColliderRole::Child) return c.group;
        return c.body ? c.body->group : nullptr;
    }

    void CollectTouches(std::vector<TouchPoint>& out) {
        const int n = dispatcher->getNumManifolds();
        for (int i = 0; i < n; ++i) {
            const btPersistentManifold* mf = dispatcher->getManifoldByIndexInternal(i);
            const int pts = mf->getNumContacts();
            if (pts == 0) continue;
            const btCollisionObject* o0 = mf->getBody0();
            const btCollisionObject* o1 = mf->getBody1();
            const bool trig = (o0->getCollisionFlags() | o1->getCollisionFlags()) &
                              btCollisionObject::CF_NO_CONTACT_RESPONSE;
            const float limit = trig ? 0.0f : kContactOffset;
            for (int p = 0; p < pts; ++p) {
                const btManifoldPoint& cp = mf->getContactPoint(p);
                if (cp.getDistance() > limit) continue;
                ColliderRec* c0 = ColliderAt(o0, cp.m_index0);
                ColliderRec* c1 = ColliderAt(o1, cp.m_index1);
                if (!c0 || !c1 || c0 == c1) continue;
                if (trig) {
                    // A trigger does not see the body it belongs to.
                    GroupRec* g0 = GroupOf(*c0);
                    if (g0 && g0 == GroupOf(*c1)) continue;
                }
                TouchPoint t;
                t.trigger = trig;
                t.manifold = mf;
                t.point = p;
                t.aIsBody0 = c0->uid < c1->uid;
                t.key = t.aIsBody0 ? PairKey{c0->uid, c1->uid} : PairKey{c1->uid, c0->uid};
                t.a = t.aIsBody0 ? c0 : c1;
                t.b = t.aIsBody0 ? c1 : c0;
                out.push_back(t);
            }
        }
        std::stable_sort(out.begin(), out.end(),
                         [](const TouchPoint& x, const TouchPoint& y) { return x.key < y.key; });
    }

    // How fast the collider's body moved at p as the step began: a contact
    // that begins reports the speed it was made with, not what the solver left.
    glm::vec3 VelocityAt(const ColliderRec& c, const btVector3& p) const {
        GroupRec* g = GroupOf(c);
        if (!g || !g->body) return glm::vec3(0.0f);
        if (g->kinematic)
            return ToGlm(g->body->getVelocityInLocalPoint(p - g->body->getCenterOfMassPosition()));
        return ToGlm(g->v0 + g->w0.cross(p - g->body->getCenterOfMassPosition()));
    }

    struct Event {
        bool enter;
        bool trigger;
        Ref<Collider> a, b;
        std::vector<TouchPoint> points;
    };

    void Contacts(std::vector<Event>& events) {
        std::vector<TouchPoint> now;
        CollectTouches(now);
        std::vector<LivePair> next;
        size_t i = 0;
        while (i < now.size()) {
            size_t k = i;
            while (k < now.size() && now[k].key == now[i].key)
                ++k;
            ColliderRec* a = now[i].a;
            ColliderRec* b = now[i].b;
            LivePair lp{now[i].key, now[i].trigger, Ref<Collider>(a->col), Ref<Collider>(b->col)};
            auto it =
                std::lower_bound(touching.begin(), touching.end(), lp.key,
                                 [](const LivePair& x, const PairKey& key) { return x.key < key; });
            if (it == touching.end() || !(it->key == lp.key))
                events.push_back({true, lp.trigger, lp.a, lp.b,
                                  std::vector<TouchPoint>(now.begin() + i, now.begin() + k)});
            next.push_back(std::move(lp));
            i = k;
        }
        for (const LivePair& old : touching) {
            auto it =
                std::lower_bound(next.begin(), next.end(), old.key,
                                 [](const LivePair& x, const PairKey& key) { return x.key < key; });
            if (it == next.end() || !(it->key == old.key))
                events.push_back({false, old.trigger, old.a, old.b, {}});
        }
        touching = std::move(next);
    }

    static void Receivers(Collider& c, GameObject* out[2]) {
        out[0] = &c.gameObject();
        out[1] = nullptr;
        if (Rigidbody* rb = c.attachedRigidbody())
            if (&rb->gameObject() != out[0]) out[1] = &rb->gameObject();
    }

    template <typename F>
    static void Tell(GameObject& o, F&& f) {
        for (size_t i = 0; i < o.components().size(); ++i) {
            Component* comp = o.components()[i].get();
            if (comp->isActiveAndEnabled()) f(*comp);
        }
    }

    Collision MakeCollision(Collider& self, Collider& other, const Event& e, bool selfIsA) {
        Collision col;
        col.collider = &other;
        col.rigidbody = other.attachedRigidbody();
        col.gameObject = &other.gameObject();
        col.thisCollider = &self;
        const ColliderRec* selfRec = static_cast<const ColliderRec*>(self.record_);
        const ColliderRec* otherRec = static_cast<const ColliderRec*>(other.record_);
        for (const TouchPoint& t : e.points) {
            const btManifoldPoint& cp = t.manifold->getContactPoint(t.point);
            // Bullet's normal points from body 1 to body 0.
            const bool selfIsBody0 = (t.aIsBody0 == selfIsA);
            ContactPoint p;
            p.point = ToGlm(selfIsBody0 ? cp.getPositionWorldOnA() : cp.getPositionWorldOnB());
            p.normal = ToGlm(selfIsBody0 ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB);
            p.separation = cp.getDistance();
            p.thisCollider = &self;
            p.otherCollider = &other;
            col.contacts.push_back(p);
        }
        if (!e.points.empty() && selfRec && otherRec) {
            const btVector3 at = ToBt(col.contacts[0].point);
            col.relativeVelocity = VelocityAt(*selfRec, at) - VelocityAt(*otherRec, at);
        }
        return col;
    }

    void Deliver(std::vector<Event>& events) {
        for (Event& e : events) {
            Collider* a = e.a.Get();
            Collider* b = e.b.Get();
            // A collider that went away or was switched off hears nothing more.
            if (!a || !b || !a->isActiveAndEnabled() || !b->isActiveAndEnabled()) continue;
            if (Doomed(a->gameObject()) || Doomed(b->gameObject())) continue;
            for (int side = 0; side < 2; ++side) {
                Collider& self = side == 0 ? *a : *b;
                Collider& other = side == 0 ? *b : *a;
                if (!e.a.Get() || !e.b.Get()) break;
                GameObject* to[2];
                Receivers(self, to);
                if (e.trigger) {
                    for (GameObject* o : to)
                        if (o)
                            Tell(*o, [&](Component& c) {
                                if (!e.a.Get() || !e.b.Get()) return;
                                e.enter ? c.OnTriggerEnter(other) : c.OnTriggerExit(other);
                            });
                } else {
                    const Collision col = MakeCollision(self, other, e, side == 0);
                    for (GameObject* o : to)
                        if (o)
                            Tell(*o, [&](Component& c) {
                                if (!e.a.Get() || !e.b.Get()) return;
                                e.enter ? c.OnCollisionEnter(col) : c.OnCollisionExit(col);
                            });
                }
            }
        }
    }

    static BodyRec* RecOf(const Rigidbody& body);
    static btRigidBody* Free(const Rigidbody& body);

    void Step(float stepDt) {
        dt = stepDt;
        Sync();
        for (auto& g : groups) {
            g->v0 = g->body->getLinearVelocity();
            g->w0 = g->body->getAngularVelocity();
        }
        dyn->stepSimulation(stepDt, 0, stepDt);
        for (auto& j : joints)
            if (j->constraint && !j->constraint->isEnabled()) {
                j->joint->broken_ = true;
                DropConstraint(*j);
            }
        WriteBack();
        std::vector<Event> events;
        Contacts(events);
        Deliver(events);
    }
};

// ---------------------------------------------------------------- materials

namespace {

const PhysicsMaterial& MaterialAt(const btCollisionObjectWrapper* w, int index) {
    static const PhysicsMaterial fallback;
    const btCollisionObject* o = w->getCollisionObject();
    const ColliderRec* c = nullptr;
    if (o->getUserIndex() < 0) {
        c = static_cast<const ColliderRec*>(o->getUserPointer());
    } else if (auto* g = static_cast<const GroupRec*>(o->getUserPointer())) {
        if (index >= 0 && index < static_cast<int>(g->children.size())) c = g->children[index];
    }
    if (!c || !c->col->sharedMaterial) return fallback;
    return *c->col->sharedMaterial;
}

// Touching materials average their friction and bounciness.
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                      const btCollisionObjectWrapper* w1, int, int index1) {
    const PhysicsMaterial& m0 = MaterialAt(w0, index0);
    const PhysicsMaterial& m1 = MaterialAt(w1, index1);
    cp.m_combinedFriction = 0.5f * (m0.friction + m1.friction);
    cp.m_combinedRestitution = 0.5f * (m0.bounciness + m1.bounciness);
    return true;
}

struct Registry {
    std::vector<std::pair<const World*, PhysicsWorld*>> worlds;
};
Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld(World& world) : world_(world) {
    gContactAddedCallback = &CombineMaterials;
    impl_ = std::make_unique<Impl>(*this);
    auto& r = registry().worlds;
    r.erase(std::remove_if(r.begin(), r.end(), [&](const auto& p) { return p.first == &world; }),
            r.end());
    r.emplace_back(&world, this);
    world.AddSystem(this);
    // Components that went live before the physics existed.
    for (Rigidbody* b : world.FindObjectsOfType<Rigidbody>())
        if (b->isActiveAndEnabled() && !b->physics_) {
            b->physics_ = this;
            Add(*b);
        }
    for (Collider* c : world.FindObjectsOfType<Collider>())
        if (c->isActiveAndEnabled() && !c->physics_) {
            c->physics_ = this;
            Add(*c);
        }
    for (Joint* j : world.FindObjectsOfType<Joint>())
        if (j->isActiveAndEnabled() && !j->physics_) {
            j->physics_ = this;
            Add(*j);
        }
    for (ConstantForce* f : world.FindObjectsOfType<ConstantForce>())
        if (f->isActiveAndEnabled() && !f->physics_) {
            f->physics_ = this;
            Add(*f);
        }
}

PhysicsWorld::~PhysicsWorld() {
    world_.RemoveSystem(this);
    auto& r = registry().worlds;
    r.erase(std::remove_if(r.begin(), r.end(), [&](const auto& p) { return p.second == this; }),
            r.end());
    // The components outlive us: they go back to plain data.
    for (auto& b : impl_->bodies)
        if (!b->removed) {
            Rigidbody& rb = *b->rb;
            rb.velocity_ = Velocity(rb);
            rb.angularVelocity_ = AngularVelocity(rb);
            rb.physics_ = nullptr;
            rb.record_ = nullptr;
        }
    for (auto& c : impl_->colliders)
        if (!c->removed) {
            c->col->physics_ = nullptr;
            c->col->record_ = nullptr;
        }
    for (auto& j : impl_->joints)
        if (!j->removed) {
            j->joint->physics_ = nullptr;
            j->joint->record_ = nullptr;
        }
    for (auto& f : impl_->forces)
        if (!f->removed) f->cf->physics_ = nullptr;
    impl_.reset();
}

PhysicsWorld* PhysicsWorld::For(const World& world) {
    for (const auto& p : registry().worlds)
        if (p.first == &world) return p.second;
    return nullptr;
}

PhysicsWorld* PhysicsWorld::Current() {
    return World::HasCurrent() ? For(World::Current()) : nullptr;
}

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    gravity_ = g;
    impl_->dyn->setGravity(ToBt(g));
    for (auto& b : impl_->bodies)
        b->dirty = true;
}

int PhysicsWorld::simulatedBodyCount() const {
    return static_cast<int>(impl_->groups.size());
}

void PhysicsWorld::PhysicsStep(float dt) {
    if (!(dt > 0.0f)) return;
    impl_->Step(dt);
    ++steps_;
}

void PhysicsWorld::SyncToSimulation() {
    impl_->Sync();
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           RaycastHit* hit) {
    impl_->Sync();
    if (glm::length(direction) < 1e-9f || !(maxDistance > 0)) return false;
    const glm::vec3 dir = glm::normalize(direction);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * std::min(maxDistance, 1e6f));
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        int child = -1;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        }
    } cb(from, to);
    cb.m_collisionFilterGroup = kGroupDynamic;
    cb.m_collisionFilterMask = kGroupDynamic | kGroupStatic | kGroupKinematic;
    impl_->dyn->rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    if (hit) {
        hit->point = ToGlm(cb.m_hitPointWorld);
        hit->normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
        hit->distance = glm::length(hit->point - origin);
        ColliderRec* c = impl_->ColliderAt(cb.m_collisionObject, cb.child);
        hit->collider = c ? c->col : nullptr;
    }
    return true;
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::Add(Rigidbody& body) {
    auto rec = std::make_unique<BodyRec>();
    rec->rb = &body;
    rec->uid = impl_->nextUid++;
    rec->scale = body.transform().lossyScale();
    rec->depth = DepthOf(body.transform());
    body.record_ = rec.get();
    impl_->bodyByObject.emplace(&body.gameObject(), rec.get());
    impl_->newBodies.push_back(&body.transform());
    impl_->bodies.push_back(std::move(rec));
    impl_->Registered();
    impl_->topologyDirty = true;
}

void PhysicsWorld::Remove(Rigidbody& body) {
    auto* rec = static_cast<BodyRec*>(body.record_);
    if (!rec) return;
    // Keep its motion for a later return.
    body.velocity_ = Velocity(body);
    body.angularVelocity_ = AngularVelocity(body);
    rec->removed = true;
    auto it = impl_->bodyByObject.find(&body.gameObject());
    if (it != impl_->bodyByObject.end() && it->second == rec) {
        impl_->bodyByObject.erase(it);
        // Another body on the same object takes over.
        for (auto& b : impl_->bodies)
            if (!b->removed && &b->rb->gameObject() == &body.gameObject()) {
                impl_->bodyByObject.emplace(&body.gameObject(), b.get());
                break;
            }
    }
    body.record_ = nullptr;
    impl_->Unregistered();
}

void PhysicsWorld::Add(Collider& collider) {
    auto rec = std::make_unique<ColliderRec>();
    rec->col = &collider;
    rec->uid = impl_->nextUid++;
    rec->kind = KindOf(collider);
    rec->sig = SignatureOf(collider, rec->kind);
    collider.record_ = rec.get();
    impl_->colliders.push_back(std::move(rec));
    impl_->Registered();
    impl_->topologyDirty = true;
}

void PhysicsWorld::Remove(Collider& collider) {
    auto* rec = static_cast<ColliderRec*>(collider.record_);
    if (!rec) return;
    rec->removed = true;
    collider.record_ = nullptr;
    impl_->Unregistered();
}

void PhysicsWorld::Add(Joint& joint) {
    auto rec = std::make_unique<JointRec>();
    rec->joint = &joint;
    rec->uid = impl_->nextUid++;
    rec->hinge = dynamic_cast<HingeJoint*>(&joint) != nullptr;
    joint.record_ = rec.get();
    impl_->joints.push_back(std::move(rec));
    impl_->Registered();
    impl_->topologyDirty = true;
}

void PhysicsWorld::Remove(Joint& joint) {
    auto* rec = static_cast<JointRec*>(joint.record_);
    if (!rec) return;
    rec->removed = true;
    joint.record_ = nullptr;
    impl_->Unregistered();
}

void PhysicsWorld::Add(ConstantForce& force) {
    auto rec = std::make_unique<ForceRec>();
    rec->cf = &force;
    impl_->forces.push_back(std::move(rec));
    impl_->Registered();
}

void PhysicsWorld::Remove(ConstantForce& force) {
    for (auto& f : impl_->forces)
        if (f->cf == &force && !f->removed) {
            f->removed = true;
            impl_->Unregistered();
            return;
        }
}

void PhysicsWorld::BodyChanged(Rigidbody& body) {
    if (auto* rec = static_cast<BodyRec*>(body.record_)) rec->dirty = true;
}

// ---------------------------------------------------------------- body state

BodyRec* PhysicsWorld::Impl::RecOf(const Rigidbody& body) {
    return static_cast<BodyRec*>(body.record_);
}

// The simulated body a member's velocity lives in, when it moves freely.
btRigidBody* PhysicsWorld::Impl::Free(const Rigidbody& body) {
    BodyRec* rec = RecOf(body);
    if (!rec || body.kinematic_ || !rec->group || rec->group->kinematic || !rec->group->body)
        return nullptr;
    return rec->group->body.get();
}

void PhysicsWorld::ApplyImpulse(Rigidbody& body, const glm::vec3& impulse,
                                const glm::vec3* worldPoint) {
    if (body.kinematic_) return;
    if (btRigidBody* b = Impl::Free(body)) {
        const BodyRec* rec = Impl::RecOf(body);
        const btVector3 com = b->getCenterOfMassPosition();
        const btVector3 at =
            worldPoint ? ToBt(*worldPoint) : b->getWorldTransform() * rec->comInBody;
        b->applyImpulse(ToBt(impulse), at - com);
        return;
    }
    // Not simulated yet: the velocity changes now and goes into the body when
    // it is made.
    body.velocity_ += impulse / std::max(body.mass_, 1e-6f);
}

void PhysicsWorld::ApplyAngularImpulse(Rigidbody& body, const glm::vec3& impulse) {
    if (body.kinematic_) return;
    if (btRigidBody* b = Impl::Free(body)) {
        b->applyTorqueImpulse(ToBt(impulse));
        return;
    }
    // Without the simulation's inertia, take the body as a ball of radius 0.5.
    body.angularVelocity_ += impulse / std::max(0.1f * body.mass_, 1e-6f);
}

glm::vec3 PhysicsWorld::Velocity(const Rigidbody& body) const {
    if (const btRigidBody* b = Impl::Free(body)) {
        const btVector3 at = b->getWorldTransform().getBasis() * Impl::RecOf(body)->comInBody;
        return ToGlm(b->getLinearVelocity() + b->getAngularVelocity().cross(at));
    }
    return body.velocity_;
}

void PhysicsWorld::SetVelocity(Rigidbody& body, const glm::vec3& v) {
    body.velocity_ = v;
    if (btRigidBody* b = Impl::Free(body)) {
        const btVector3 at = b->getWorldTransform().getBasis() * Impl::RecOf(body)->comInBody;
        b->setLinearVelocity(ToBt(v) - b->getAngularVelocity().cross(at));
    }
}

glm::vec3 PhysicsWorld::AngularVelocity(const Rigidbody& body) const {
    if (const btRigidBody* b = Impl::Free(body)) return ToGlm(b->getAngularVelocity());
    return body.angularVelocity_;
}

void PhysicsWorld::SetAngularVelocity(Rigidbody& body, const glm::vec3& w) {
    body.angularVelocity_ = w;
    if (btRigidBody* b = Impl::Free(body)) {
        // This member's own centre keeps its velocity.
        const glm::vec3 v = Velocity(body);
        b->setAngularVelocity(ToBt(w));
        const btVector3 at = b->getWorldTransform().getBasis() * Impl::RecOf(body)->comInBody;
        b->setLinearVelocity(ToBt(v) - ToBt(w).cross(at));
    }
}

glm::vec3 PhysicsWorld::CenterOfMass(const Rigidbody& body) const {
    const BodyRec* rec = Impl::RecOf(body);
    if (rec && rec->group && rec->group->body)
        return ToGlm(rec->group->body->getWorldTransform() * rec->comInBody);
    return body.transform().position();
}

float PhysicsWorld::HingeAngle(const Joint& joint) const {
    const auto* rec = static_cast<const JointRec*>(joint.record_);
    if (!rec || !rec->constraint) return 0.0f;
    return const_cast<FreeSpinHinge&>(*rec->constraint).getHingeAngle() * 180.0f / kPi;
}

float PhysicsWorld::HingeVelocity(const Joint& joint) const {
    const auto* rec = static_cast<const JointRec*>(joint.record_);
    if (!rec || !rec->constraint) return 0.0f;
    const btRigidBody& a = rec->constraint->getRigidBodyA();
    const btRigidBody& b = rec->constraint->getRigidBodyB();
    const btVector3 axis =
        a.getWorldTransform().getBasis() * rec->constraint->getAFrame().getBasis().getColumn(2);
    return (a.getAngularVelocity() - b.getAngularVelocity()).dot(axis) * 180.0f / kPi;
}

}  // namespace engine
