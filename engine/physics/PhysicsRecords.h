#pragma once

// The records the physics keeps of the game's bodies, colliders and constant
// forces, and of the welded groups it simulates. The bodies part
// (PhysicsBodies.h) makes and drops body, group and force records; the
// colliders part (PhysicsColliders.h) makes and drops collider records. The
// other parts read them and write only the fields their comments give them.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsCommon.h"

namespace engine {

class ConstantForce;
class Mesh;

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
// What the shape is made from; kind is the collider's type (KindOf).
ShapeSig SignatureOf(const Collider& c, int kind);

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

struct ForceRec {
    ConstantForce* cf = nullptr;
    bool removed = false;
    Rigidbody* rb = nullptr;  // the body on its object, as of bodiesVersion
    unsigned long long bodiesVersion = 0;
};

// The collider at a contact or a ray hit on a collision object: the child of a
// compound or the lone collider itself.
ColliderRec* ColliderAt(const btCollisionObject* o, int index);
// The group that simulates the collider (as a child or through its body).
GroupRec* GroupOf(const ColliderRec& c);

}  // namespace engine
