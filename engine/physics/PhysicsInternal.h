#pragma once

// What the physics files share: Bullet conversions, the bookkeeping records of
// bodies, colliders and joints, and the simulation state (PhysicsWorld::Impl).
// Only engine/physics includes this.

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"

class btCollisionObjectWrapper;

namespace engine {

class ConstantForce;
class Mesh;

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

int KindOf(const Collider& c);
// x on a grid of 1 / grid steps (grid a power of two), rounded half away from zero.
float OnGrid(float x, float grid);
// What the shape is made from; kind is the collider's type (KindOf).
ShapeSig SignatureOf(const Collider& c, int kind);
// The matrix of a transform's local placement (under its parent).
glm::mat4 LocalMatrix(const Transform& t);

enum class ColliderRole { None, Child, Static, Trigger };

struct ColliderRec {
    Collider* col = nullptr;
    uint32_t uid = 0;
    int kind = 0;
    bool removed = false;
    BodyRec* body = nullptr;              // the body it belongs to, nullptr: static
    std::vector<const Transform*> chain;  // its object up to (not including) the body's
    bool chainDoomed = false;
    bool resolved = false;
    ShapeSig sig;
    ColliderRole role = ColliderRole::None;
    // Static colliders and triggers are collision objects of their own.
    std::unique_ptr<btCollisionObject> object;
    std::shared_ptr<btCollisionShape> shape;
    std::vector<std::shared_ptr<btCollisionShape>> shapeParts;  // a compound's children
    std::unique_ptr<btTriangleMesh> triangles;
    btTransform shapeLocal = btTransform::getIdentity();
    int layer = 0;  // of its object, as the collision object has it
    glm::vec3 builtScale{0.0f};
    bool shapeStale = false;  // what the shape is made from changed
    bool placeDirty = false;  // a static or trigger whose placement or shape changed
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
    bool moved = false;    // its transform moved since the simulation last matched it
    bool recheck = false;  // rescaled or reparented: scale and depth are looked at again
    glm::vec3 scale{1.0f};
    int depth = 0;
    // A welded member whose parent is a member of the same group follows its
    // parent's pose: it needs no write of its own while its local placement is
    // the one the group was built with.
    bool followsParent = false;
    unsigned long long builtLocalStamp = 0;
    BodyRec* weldTarget = nullptr;        // welded to this body by a fixed joint
    bool pinned = false;                  // fixed to the world by a fixed joint
    std::vector<ColliderRec*> colliders;  // solid and trigger, by uid
    // Bodies whose objects are under this one's: writing its pose moves them.
    std::vector<BodyRec*> below;
};

struct GroupRec {
    uint64_t serial = 0;
    int layer = 0;                  // of the reference member's object
    std::vector<BodyRec*> members;  // by uid
    BodyRec* ref = nullptr;
    bool kinematic = false;
    bool moved = false;   // written back after this step
    btTransform written;  // the pose last written back
    bool hasWritten = false;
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
    bool dirty = true;  // a setter ran or it broke: looked at in the next step
    // What it was connected to when its frames were taken.
    BodyRec* owner = nullptr;
    BodyRec* connected = nullptr;
    bool toWorld = false;
    bool active = false;
    const Rigidbody* lastConnected = nullptr;
    // The bodies it was found to join, as of bodiesVersion.
    unsigned long long seenBodies = 0;
    BodyRec* foundOwner = nullptr;
    BodyRec* foundConnected = nullptr;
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
    Rigidbody* rb = nullptr;  // the body on its object, as of bodiesVersion
    unsigned long long bodiesVersion = 0;
};

// One touching pair of colliders, key (low uid, high uid).
struct PairKey {
    uint32_t a = 0, b = 0;
    // (a, b) in one number, ordered as the pair is: by a, then by b.
    uint64_t Packed() const { return (uint64_t{a} << 32) | b; }
    bool operator<(const PairKey& o) const { return Packed() < o.Packed(); }
    bool operator==(const PairKey& o) const { return Packed() == o.Packed(); }
};

struct TouchPoint {
    PairKey key;
    ColliderRec* a = nullptr;
    ColliderRec* b = nullptr;
    bool trigger = false;
    const btPersistentManifold* manifold = nullptr;
    int point = 0;
    bool aIsBody0 = true;
    int order = 0;  // as found: ties of one pair keep this order
};

struct LivePair {
    PairKey key;
    bool trigger = false;
    Ref<Collider> a, b;
};

// The records on one transform the physics watches (a body's object, a
// collider's object).
struct WatchRec {
    std::vector<BodyRec*> bodies;
    std::vector<ColliderRec*> colliders;
};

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

// ---------------------------------------------------------------- impl

// The simulation: the world (PhysicsWorld.cpp), bodies and welded groups
// (PhysicsBodies.cpp), shapes, static colliders and triggers (PhysicsShapes.cpp),
// joints and motors (PhysicsJoints.cpp), contacts (PhysicsContacts.cpp).
//
// Nothing is looked at every step to find what changed: collider setters, the
// watched transforms and the counters of layer and destroy changes say what
// did, and only that goes into the simulation.
struct PhysicsWorld::Impl final : TransformWatcher {
    explicit Impl(PhysicsWorld& o) : owner(o) { MakeSimulation(); }
    ~Impl() {
        TearDown();
        UnwatchAll();
    }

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
    std::unordered_map<const Transform*, std::unique_ptr<WatchRec>> watches;

    // What changed since the last step.
    std::vector<ColliderRec*> placeDirty;       // statics and triggers to place or make again
    bool loneAll = true;                        // every static and trigger is looked at
    bool unresolved = true;                     // some collider looks for its body again
    bool recheckBodies = false;                 // some body was rescaled or reparented
    unsigned long long seenDestroying = ~0ull;  // GameObject::DestroyingChanges() last seen
    std::vector<ColliderRec*> meshColliders;    // their meshes' versions are compared

    uint32_t nextUid = 1;
    uint64_t nextSerial = 1;
    int registered = 0;
    bool resetPending = false;
    bool topologyDirty = true;
    bool anyRemoved = false;
    bool writeOrderDirty = true;
    // Some body's transform was set by game code, or a kinematic move asked for.
    bool movesPending = true;
    // Changes when a body comes, goes, or leaves or rejoins the simulation.
    unsigned long long bodiesVersion = 1;
    unsigned long long weldsVersion = 0;      // bodiesVersion when welds were last found
    bool jointsChanged = true;                // a joint came, went or was set up anew
    bool jointsDirty = true;                  // some joint is to be looked at again
    unsigned long long jointsSeenBodies = 0;  // bodiesVersion when joints were last looked at
    // Some hinge's motor, limits or constraint may differ from what Bullet has.
    bool jointsStale = true;
    float dt = 0.02f;

    std::vector<LivePair> touching;  // after the last step, sorted by key
    // Kept between steps so that a step's contacts allocate nothing.
    std::vector<TouchPoint> touchPoints;
    std::vector<LivePair> nextTouching;

    LayerFilter layers;
    bool layersChanged = false;  // the matrix changed: every pair is looked at again
    unsigned long long seenLayerChanges = 0;

    // ------------------------------------------------------------ world

    void MakeSimulation();

    void TearDown();

    void ResetSimulation();

    // ------------------------------------------------------------ bookkeeping

    void Registered();
    void Unregistered();

    void DropObject(ColliderRec& c);

    void DropConstraint(JointRec& j);

    void DropGroup(GroupRec* g);

    void PurgeRemoved();

    void MarkDirty(GroupRec* g);

    void DetachCollider(ColliderRec& c);

    void AttachCollider(ColliderRec& c, BodyRec* b);

    // ------------------------------------------------------------ watching

    void TransformChanged(Transform& watched, const Transform& changed,
                          TransformChange what) override;
    void Watch(Transform& t, BodyRec* b, ColliderRec* c);
    void Unwatch(Transform& t, BodyRec* b, ColliderRec* c);
    void UnwatchAll();
    // A collider's shape or trigger flag was set.
    void ColliderChanged(ColliderRec& c);
    void QueuePlace(ColliderRec& c) {
        if (c.placeDirty) return;
        c.placeDirty = true;
        placeDirty.push_back(&c);
    }

    // ------------------------------------------------------------ polling

    // Bodies and colliders whose object or a parent is going at the end of the
    // frame leave the simulation (only after an object became destroying).
    void FindDoomed();
    // Scale and depth of the bodies that were rescaled or reparented.
    void RecheckBodies();

    BodyRec* LiveBody(Rigidbody* rb) const;

    BodyRec* BodyOnObject(const GameObject& o) const;

    void PollJoints();
    void PollJoint(JointRec& j);

    static bool AnyKinematic(const GroupRec& g);

    // The joint's rest pose: both frames from where the two objects are now.
    void TakeFrames(JointRec& j);

    // Walks the collider's object up to its body (or the root) and notes what it
    // passes, so that a change anywhere on the way is seen cheaply later.
    void Resolve(ColliderRec& c);

    // Colliders that look for their body again (new bodies, reparenting), and
    // mesh colliders whose mesh changed.
    void PollColliders();

    // ------------------------------------------------------------ shapes

    struct Built {
        std::shared_ptr<btCollisionShape> shape;
        std::unique_ptr<btTriangleMesh> triangles;
        btTransform local = btTransform::getIdentity();  // in the frame of `rel`
        float volume = 0.0f;
        std::vector<std::shared_ptr<btCollisionShape>> parts;  // children of a compound shape
    };

    // The collider's shape with everything of `rel` (collider object to target
    // frame, scale included) baked in, except its rigid part, which goes into
    // `local` for primitives.
    bool BuildShape(ColliderRec& c, const glm::mat4& rel, bool allowConcave, Built& out);
    // share: look for an equal hull made in this sync first (and drop repeated
    // points anywhere, not only in runs).
    bool HullFrom(const glm::vec3* verts, size_t n, const glm::mat4& rel, Built& out,
                  bool share = true);
    // The hulls of a ConvexPiecesCollider, each a child of the body's compound.
    bool BuildPieces(ColliderRec& c, const glm::mat4& rel, std::vector<Built>& out);

    // Hulls made during this sync, by their points.
    struct Hull {
        std::vector<btVector3> points;
        std::shared_ptr<btCollisionShape> shape;
    };
    std::unordered_map<uint64_t, std::vector<Hull>> hulls;
    // Pieces colliders made during this sync, with their hulls.
    struct PiecesMade {
        glm::mat4 rel;
        int stride = 0, size = 0;
        const std::vector<glm::vec3>* points;  // the collider's own, alive during the sync
        struct Piece {
            std::shared_ptr<btCollisionShape> shape;
            btTransform local;
            float volume;
        };
        std::vector<Piece> pieces;
    };
    std::vector<PiecesMade> piecesMade;
    static constexpr float kGrid = 1048576.0f;  // 2^20 steps per unit

    std::shared_ptr<btCollisionShape> FindHull(uint64_t key, const std::vector<btVector3>& pts);

    // ------------------------------------------------------------ groups

    void Regroup();

    void RebuildDirtyGroups();

    void BuildGroup(const std::vector<BodyRec*>& set);

    void RefreshWriteOrder();

    // ------------------------------------------------------------ statics, triggers

    void SyncLoneColliders();
    void PlaceLone(ColliderRec& c);
    // Puts a collision object on a layer; a change makes its pairs be found again.
    void SetLayer(btCollisionObject& o, int layer);
    void RefreshLayers();

    // ------------------------------------------------------------ joints

    void SyncJoints();

    // ------------------------------------------------------------ game moves, forces

    void ApplyGameMoves();

    void ApplyForces();

    // ------------------------------------------------------------ the step

    void Sync();

    void WriteBack();

    // Colliders of a collision object at a contact: the child of a compound
    // or the lone collider itself.
    ColliderRec* ColliderAt(const btCollisionObject* o, int index) const;

    GroupRec* GroupOf(const ColliderRec& c) const;

    void CollectTouches(std::vector<TouchPoint>& out);

    // How fast the collider's body moved at p as the step began: a contact
    // that begins reports the speed it was made with, not what the solver left.
    glm::vec3 VelocityAt(const ColliderRec& c, const btVector3& p) const;

    struct Event {
        bool enter;
        bool trigger;
        Ref<Collider> a, b;
        std::vector<TouchPoint> points;
    };

    void Contacts(std::vector<Event>& events);

    static void Receivers(Collider& c, GameObject* out[2]);

    template <typename F>
    static void Tell(GameObject& o, F&& f) {
        for (size_t i = 0; i < o.components().size(); ++i) {
            Component* comp = o.components()[i].get();
            if (comp->isActiveAndEnabled()) f(*comp);
        }
    }

    Collision MakeCollision(Collider& self, Collider& other, const Event& e, bool selfIsA);

    void Deliver(std::vector<Event>& events);

    static BodyRec* RecOf(const Rigidbody& body);
    static btRigidBody* Free(const Rigidbody& body);

    void Step(float stepDt);
};

}  // namespace engine
