// Writes what a Bullet world simulates as JSON: every body and static object
// with its pose, velocities, mass, damping, axis factors, material, collision
// filter and the engine bodies welded into it, its shape flattened into boxes,
// spheres, capsules and convex hulls (points already scaled) with their
// transforms in the body's frame, every hinge with its frames, limits, motor
// and whether the bodies it links still collide, and the constant forces.
// bench/peer/ reads it to build the same scene in another engine. Transforms
// are 12 numbers: the basis columns x, y, z, then the origin.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace bench_dump {

struct Force {
    const btRigidBody* body;
    btVector3 force;
};

// One of the engine's bodies simulated as a Bullet body (welded ones share
// it): its mass, and whether its own shape is the capsule of a motor mount.
struct Member {
    float mass;
    bool capsule;
};
using Members = std::unordered_map<const btCollisionObject*, std::vector<Member>>;

class JsonOut {
  public:
    explicit JsonOut(std::FILE* f) : f_(f) {}
    void Raw(const char* s) { std::fputs(s, f_); }
    void Num(double v) { std::fprintf(f_, "%.9g", v); }
    void Int(long long v) { std::fprintf(f_, "%lld", v); }
    void Vec(const btVector3& v) { std::fprintf(f_, "[%.9g,%.9g,%.9g]", v.x(), v.y(), v.z()); }
    void Xform(const btTransform& t) {
        const btMatrix3x3& b = t.getBasis();
        Raw("[");
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                std::fprintf(f_, "%.9g,", b[r][c]);
        std::fprintf(f_, "%.9g,%.9g,%.9g]", t.getOrigin().x(), t.getOrigin().y(),
                     t.getOrigin().z());
    }

  private:
    std::FILE* f_;
};

// The leaves of a shape with their transforms in the owner's frame.
inline void Leaves(const btCollisionShape* s, const btTransform& at,
                   std::vector<std::pair<const btCollisionShape*, btTransform>>& out) {
    if (s->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        const auto* c = static_cast<const btCompoundShape*>(s);
        for (int i = 0; i < c->getNumChildShapes(); ++i)
            Leaves(c->getChildShape(i), at * c->getChildTransform(i), out);
        return;
    }
    out.emplace_back(s, at);
}

// Returns false for a shape kind it cannot write (the caller says so).
inline bool WriteShape(JsonOut& j, const btCollisionShape* s, const btTransform& at) {
    j.Raw("{\"at\":");
    j.Xform(at);
    j.Raw(",\"margin\":");
    j.Num(s->getMargin());
    switch (s->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const auto* b = static_cast<const btBoxShape*>(s);
            j.Raw(",\"type\":\"box\",\"half\":");
            j.Vec(b->getHalfExtentsWithMargin());
            break;
        }
        case SPHERE_SHAPE_PROXYTYPE:
            j.Raw(",\"type\":\"sphere\",\"radius\":");
            j.Num(static_cast<const btSphereShape*>(s)->getRadius());
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* c = static_cast<const btCapsuleShape*>(s);
            j.Raw(",\"type\":\"capsule\",\"radius\":");
            j.Num(c->getRadius());
            j.Raw(",\"height\":");  // between the centres of the two caps
            j.Num(2 * c->getHalfHeight());
            j.Raw(",\"axis\":");
            j.Int(c->getUpAxis());
            break;
        }
        case CONVEX_HULL_SHAPE_PROXYTYPE: {
            const auto* h = static_cast<const btConvexHullShape*>(s);
            j.Raw(",\"type\":\"hull\",\"points\":[");
            for (int i = 0; i < h->getNumPoints(); ++i) {
                if (i) j.Raw(",");
                j.Vec(h->getScaledPoint(i));
            }
            j.Raw("]");
            break;
        }
        default:
            j.Raw("}");
            return false;
    }
    j.Raw("}");
    return true;
}

// Writes `world` to `path`; false (with a line on stderr) when it cannot.
// layerMasks[a] has bit b set when layers a and b collide.
inline bool Write(const btDiscreteDynamicsWorld& world, const std::vector<Force>& forces,
                  const std::vector<uint32_t>& layerMasks, const Members& members,
                  const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    JsonOut j(f);
    bool ok = true;
    std::unordered_map<const btCollisionObject*, int> index;
    const btCollisionObjectArray& objects = world.getCollisionObjectArray();
    j.Raw("{\"gravity\":");
    j.Vec(world.getGravity());
    j.Raw(",\"solverIterations\":");
    j.Int(world.getSolverInfo().m_numIterations);
    j.Raw(",\"layerMasks\":[");
    for (size_t i = 0; i < layerMasks.size(); ++i) {
        if (i) j.Raw(",");
        j.Int(layerMasks[i]);
    }
    j.Raw("],\"objects\":[\n");
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject* o = objects[i];
        index[o] = i;
        const btRigidBody* b = btRigidBody::upcast(o);
        const bool dynamic = b && b->getInvMass() > 0;
        if (i) j.Raw(",\n");
        j.Raw("{\"dynamic\":");
        j.Raw(dynamic ? "true" : "false");
        j.Raw(",\"pose\":");
        j.Xform(o->getWorldTransform());
        j.Raw(",\"friction\":");
        j.Num(o->getFriction());
        j.Raw(",\"restitution\":");
        j.Num(o->getRestitution());
        j.Raw(",\"group\":");
        j.Int(o->getBroadphaseHandle()->m_collisionFilterGroup);
        j.Raw(",\"mask\":");
        j.Int(o->getBroadphaseHandle()->m_collisionFilterMask);
        j.Raw(",\"layer\":");
        j.Int(o->getUserIndex2() & 31);
        if (dynamic) {
            const btVector3 invI = b->getInvInertiaDiagLocal();
            j.Raw(",\"mass\":");
            j.Num(1 / b->getInvMass());
            j.Raw(",\"inertia\":");
            j.Vec(btVector3(invI.x() > 0 ? 1 / invI.x() : 0, invI.y() > 0 ? 1 / invI.y() : 0,
                            invI.z() > 0 ? 1 / invI.z() : 0));
            j.Raw(",\"linearDamping\":");
            j.Num(b->getLinearDamping());
            j.Raw(",\"angularDamping\":");
            j.Num(b->getAngularDamping());
            j.Raw(",\"linearFactor\":");
            j.Vec(b->getLinearFactor());
            j.Raw(",\"angularFactor\":");
            j.Vec(b->getAngularFactor());
            j.Raw(",\"gravity\":");
            j.Vec(b->getGravity());
            j.Raw(",\"velocity\":");
            j.Vec(b->getLinearVelocity());
            j.Raw(",\"angularVelocity\":");
            j.Vec(b->getAngularVelocity());
            j.Raw(",\"members\":[");
            const auto m = members.find(o);
            if (m != members.end())
                for (size_t k = 0; k < m->second.size(); ++k) {
                    if (k) j.Raw(",");
                    j.Raw("{\"mass\":");
                    j.Num(m->second[k].mass);
                    j.Raw(m->second[k].capsule ? ",\"capsule\":true}" : ",\"capsule\":false}");
                }
            j.Raw("]");
        }
        std::vector<std::pair<const btCollisionShape*, btTransform>> leaves;
        Leaves(o->getCollisionShape(), btTransform::getIdentity(), leaves);
        j.Raw(",\"shapes\":[");
        for (size_t s = 0; s < leaves.size(); ++s) {
            if (s) j.Raw(",");
            if (!WriteShape(j, leaves[s].first, leaves[s].second)) {
                std::fprintf(stderr, "shape type %d not written\n",
                             leaves[s].first->getShapeType());
                ok = false;
            }
        }
        j.Raw("]}");
    }
    j.Raw("],\n\"hinges\":[\n");
    bool first = true;
    for (int i = 0; i < world.getNumConstraints(); ++i) {
        const auto* h = dynamic_cast<const btHingeConstraint*>(world.getConstraint(i));
        if (!h) {
            std::fprintf(stderr, "constraint %d is not a hinge: not written\n", i);
            ok = false;
            continue;
        }
        auto& hm = const_cast<btHingeConstraint&>(*h);
        if (!first) j.Raw(",\n");
        first = false;
        j.Raw("{\"a\":");
        j.Int(index.at(&h->getRigidBodyA()));
        j.Raw(",\"b\":");
        const auto b = index.find(&h->getRigidBodyB());
        j.Int(b == index.end() ? -1 : b->second);
        j.Raw(",\"frameA\":");
        j.Xform(h->getAFrame());
        j.Raw(",\"frameB\":");
        j.Xform(h->getBFrame());
        j.Raw(h->getRigidBodyA().checkCollideWith(&h->getRigidBodyB()) ? ",\"collide\":true"
                                                                       : ",\"collide\":false");
        j.Raw(",\"limited\":");
        j.Raw(hm.getLowerLimit() <= hm.getUpperLimit() ? "true" : "false");
        j.Raw(",\"lower\":");
        j.Num(hm.getLowerLimit());
        j.Raw(",\"upper\":");
        j.Num(hm.getUpperLimit());
        j.Raw(",\"motor\":");
        j.Raw(hm.getEnableAngularMotor() ? "true" : "false");
        j.Raw(",\"motorVelocity\":");
        j.Num(hm.getMotorTargetVelocity());
        j.Raw(",\"motorImpulse\":");
        j.Num(hm.getMaxMotorImpulse());
        j.Raw("}");
    }
    j.Raw("],\n\"forces\":[");
    for (size_t i = 0; i < forces.size(); ++i) {
        if (i) j.Raw(",");
        j.Raw("{\"body\":");
        j.Int(index.at(forces[i].body));
        j.Raw(",\"force\":");
        j.Vec(forces[i].force);
        j.Raw("}");
    }
    j.Raw("]}\n");
    if (std::fclose(f) != 0) ok = false;
    return ok;
}

}  // namespace bench_dump
