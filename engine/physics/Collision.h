#pragma once

#include <glm/glm.hpp>
#include <vector>

namespace engine {

class Collider;
class Rigidbody;
class GameObject;

// One point of a contact, seen from the receiving side.
struct ContactPoint {
    glm::vec3 point{0.0f};    // world position
    glm::vec3 normal{0.0f};   // world direction from the other collider towards this one
    float separation = 0.0f;  // negative when the two overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// A contact between two colliders that began (OnCollisionEnter) or ended
// (OnCollisionExit), seen from the side that receives it. The data is
// transient: it is valid during the callback only; keep Refs, not pointers.
struct Collision {
    Collider* collider = nullptr;        // the other collider
    Rigidbody* rigidbody = nullptr;      // the other collider's body; nullptr if it is static
    GameObject* gameObject = nullptr;    // the object the other collider sits on
    Collider* thisCollider = nullptr;    // the receiving side's collider
    glm::vec3 relativeVelocity{0.0f};    // this side's velocity minus the other's, at the contact
    std::vector<ContactPoint> contacts;  // empty for an ended contact

    int contactCount() const { return static_cast<int>(contacts.size()); }
};

}  // namespace engine
