/*
 * Connects rigidbodies, colliders, joints and constant forces to the physics world. Each component
 * finds its world when enabled, registers there, and drops the pointer when disabled, so a
 * non-null physics_ means it is registered. Setters store the new value in the component first and
 * then notify the world, but body velocities are read from and written to the world while there is
 * one. Forces gather in pending fields, while impulses take effect at once.
 */
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConstantForce.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// ---------------------------------------------------------------- Rigidbody

void Rigidbody::OnEnable() {
    // The lookup may give null. The body then works from its own fields, and the methods below
    // branch on physics_ for that reason.
    physics_ = PhysicsWorld::For(world());
    if (physics_) physics_->Add(*this);
}

void Rigidbody::OnDisable() {
    // Removal needs the pointer, so it is cleared last. After that, velocity() and
    // angularVelocity() answer from the component's own fields.
    if (physics_) physics_->Remove(*this);
    physics_ = nullptr;
}

namespace {
// Stores before notifying, so BodyChanged already sees the new value. Callers clamp first, so
// SetDrag(-2) on a body with zero drag compares 0 with 0 and the world hears nothing.
template <typename T>
void Change(Rigidbody& rb, PhysicsWorld* physics, T& field, const T& value) {
    if (field == value) return;
    field = value;
    if (physics) physics->BodyChanged(rb);
}
}  // namespace

void Rigidbody::SetMass(float mass) {
    // The floor keeps mass_ above zero, because AddForce and AddForceAtPosition divide by it when
    // there is no world.
    Change(*this, physics_, mass_, std::max(mass, 1e-7f));
}

void Rigidbody::SetKinematic(bool kinematic) {
    // Does not go through Change, since the motion has to be cleared before the world is told.
    // Setting the same state again returns here and so keeps the current velocities.
    if (kinematic == kinematic_) return;
    if (kinematic) {
        // A kinematic body holds still until game code moves it.
        velocity_ = glm::vec3(0.0f);
        angularVelocity_ = glm::vec3(0.0f);
        // Forces gathered but not yet used are dropped too. The force and torque methods return
        // early while kinematic_ is set, so they add nothing new until the body is dynamic again.
        pendingForce_ = glm::vec3(0.0f);
        pendingTorque_ = glm::vec3(0.0f);
        restartFromRest_ = true;
    }
    kinematic_ = kinematic;
    if (physics_) physics_->BodyChanged(*this);
}

void Rigidbody::SetUseGravity(bool use) {
    Change(*this, physics_, useGravity_, use);
}
void Rigidbody::SetDrag(float drag) {
    Change(*this, physics_, drag_, std::max(0.0f, drag));
}
void Rigidbody::SetAngularDrag(float drag) {
    Change(*this, physics_, angularDrag_, std::max(0.0f, drag));
}
void Rigidbody::SetMaxAngularVelocity(float radiansPerSecond) {
    Change(*this, physics_, maxAngularVelocity_, std::max(0.0f, radiansPerSecond));
}
void Rigidbody::SetConstraints(unsigned rigidbodyConstraints) {
    Change(*this, physics_, constraints_, rigidbodyConstraints);
}
void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
    Change(*this, physics_, detection_, mode);
}

// While registered, velocity_ can be out of date, so code that wants the current value should call
// this and not read the field.
glm::vec3 Rigidbody::velocity() const {
    return physics_ ? physics_->Velocity(*this) : velocity_;
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
    if (physics_)
        physics_->SetVelocity(*this, v);
    else
        velocity_ = v;
}

glm::vec3 Rigidbody::angularVelocity() const {
    return physics_ ? physics_->AngularVelocity(*this) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
    if (physics_)
        physics_->SetAngularVelocity(*this, w);
    else
        angularVelocity_ = w;
}

// Linear velocity plus spin crossed with the arm from the centre of mass. A spin of (0,0,2) at a
// point 3 units along x adds (0,6,0).
glm::vec3 Rigidbody::GetPointVelocity(const glm::vec3& worldPoint) const {
    return velocity() + glm::cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

glm::vec3 Rigidbody::position() const {
    return transform().position();
}

glm::quat Rigidbody::rotation() const {
    return transform().rotation();
}

// Without a world, the transform's position stands in for the centre of mass.
glm::vec3 Rigidbody::worldCenterOfMass() const {
    return physics_ ? physics_->CenterOfMass(*this) : transform().position();
}

void Rigidbody::MovePosition(const glm::vec3& p) {
    if (!physics_) {
        transform().SetPosition(p);
        return;
    }
    // With a world, only the target is noted and the transform is left alone here. A second call
    // before the move is carried out replaces the first.
    movePosition_ = p;
    hasMovePosition_ = true;
    physics_->MoveQueued();
}

void Rigidbody::MoveRotation(const glm::quat& q) {
    if (!physics_) {
        transform().SetRotation(q);
        return;
    }
    moveRotation_ = q;
    // Has its own flag, so a queued rotation and a queued position can wait side by side without
    // overwriting each other.
    hasMoveRotation_ = true;
    physics_->MoveQueued();
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (kinematic_) return;
    switch (mode) {
        case ForceMode::Force:
            pendingForce_ += force;
            break;
        case ForceMode::Acceleration:
            // Scaling by mass turns an acceleration into a force: (0,3,0) at mass 2 adds (0,6,0)
            // to the pending sum.
            pendingForce_ += force * mass_;
            break;
        case ForceMode::Impulse:
            if (physics_)
                physics_->ApplyImpulse(*this, force, nullptr);
            else
                velocity_ += force / mass_;
            break;
        case ForceMode::VelocityChange:
            // The world takes impulses, so the wanted change is multiplied by mass. The branch
            // without a world adds it directly, which needs no mass.
            if (physics_)
                physics_->ApplyImpulse(*this, force * mass_, nullptr);
            else
                velocity_ += force;
            break;
    }
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& position,
                                   ForceMode mode) {
    if (kinematic_) return;
    // A force whose line passes through the centre of mass gives no torque. With an arm of
    // (1,0,0), a force of (0,5,0) gives a torque of (0,0,5).
    const glm::vec3 arm = position - worldCenterOfMass();
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration: {
            const glm::vec3 f = mode == ForceMode::Force ? force : force * mass_;
            pendingForce_ += f;
            pendingTorque_ += glm::cross(arm, f);
            break;
        }
        case ForceMode::Impulse:
        case ForceMode::VelocityChange: {
            const glm::vec3 j = mode == ForceMode::Impulse ? force : force * mass_;
            if (physics_)
                physics_->ApplyImpulse(*this, j, &position);
            else
                velocity_ += j / mass_;
            break;
        }
    }
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (kinematic_) return;
    switch (mode) {
        case ForceMode::Force:
            pendingTorque_ += torque;
            break;
        case ForceMode::Acceleration:
            pendingTorque_ += torque * mass_;
            break;
        case ForceMode::Impulse:
            if (physics_)
                physics_->ApplyAngularImpulse(*this, torque);
            else
                angularVelocity_ += torque / std::max(0.1f * mass_, 1e-6f);
            break;
        case ForceMode::VelocityChange:
            // Reading and writing through the accessors covers a body with a world and one
            // without.
            SetAngularVelocity(angularVelocity() + torque);
            break;
    }
}

// ---------------------------------------------------------------- Collider

void ConvexPiecesCollider::SetPieces(std::vector<glm::vec3> points, int pieceStride,
                                     int pieceSize) {
    points_ = std::move(points);
    stride_ = pieceStride;
    size_ = pieceSize;
    // Goes up on every call, even for identical points, and before ShapeChanged so the world sees
    // the new number.
    ++version_;
    ShapeChanged();
}

// Pieces start every stride_ points and may overlap. Ten points with size 4 and stride 3 give
// (10-4)/3+1 = 3 pieces, starting at 0, 3 and 6. An eleventh point would be left out, since a
// piece must be complete.
int ConvexPiecesCollider::pieceCount() const {
    const long n = static_cast<long>(points_.size());
    if (stride_ < 1 || size_ < 1 || n < size_) return 0;
    return static_cast<int>((n - size_) / stride_ + 1);
}

// The span looks straight into points_, so it must not be kept across a call to SetPieces. A bad
// index gives an empty span.
std::span<const glm::vec3> ConvexPiecesCollider::Piece(int i) const {
    if (i < 0 || i >= pieceCount()) return {};
    return {points_.data() + static_cast<size_t>(i) * static_cast<size_t>(stride_),
            static_cast<size_t>(size_)};
}

void Collider::ShapeChanged() {
    if (physics_) physics_->ColliderChanged(*this);
}

void Collider::SetTrigger(bool trigger) {
    Change(isTrigger_, trigger);
}

void MeshCollider::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    // Compares pointers only, so editing the same mesh in place is not noticed here.
    if (mesh == sharedMesh_) return;
    sharedMesh_ = std::move(mesh);
    ShapeChanged();
}

// The search starts at the collider's own object and climbs. A disabled body does not end it, so
// an enabled one further up can still be found.
Rigidbody* Collider::attachedRigidbody() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>())
            if (rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void Collider::OnEnable() {
    physics_ = PhysicsWorld::For(world());
    if (physics_) physics_->Add(*this);
}

void Collider::OnDisable() {
    if (physics_) physics_->Remove(*this);
    physics_ = nullptr;
}

// ---------------------------------------------------------------- joints

void Joint::OnEnable() {
    physics_ = PhysicsWorld::For(world());
    if (physics_) physics_->Add(*this);
}

void Joint::OnDisable() {
    if (physics_) physics_->Remove(*this);
    physics_ = nullptr;
}

void Joint::SetConnectedBody(Ref<Rigidbody> body) {
    // Always looked at again: the same pointer may name a body that has gone.
    connectedBody_ = std::move(body);
    PlacementChanged();
}

void Joint::PlacementChanged() {
    if (physics_) physics_->JointChanged(*this, false);
}

// Passes true where PlacementChanged passes false, which lets the world tell a drive change from a
// placement change.
void Joint::DriveChanged() {
    if (physics_) physics_->JointChanged(*this, true);
}

// Looks the world up on each call and does not use physics_. Zero can therefore mean a zero angle
// or no world.
float HingeJoint::angle() const {
    const PhysicsWorld* p = PhysicsWorld::For(world());
    return p ? p->HingeAngle(*this) : 0.0f;
}

float HingeJoint::velocity() const {
    const PhysicsWorld* p = PhysicsWorld::For(world());
    return p ? p->HingeVelocity(*this) : 0.0f;
}

// ---------------------------------------------------------------- ConstantForce

void ConstantForce::OnEnable() {
    physics_ = PhysicsWorld::For(world());
    if (physics_) physics_->Add(*this);
}

void ConstantForce::OnDisable() {
    // Same order as in the other components: leave the world first, then forget it.
    if (physics_) physics_->Remove(*this);
    physics_ = nullptr;
}

}  // namespace engine
