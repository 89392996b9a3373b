// Shapes: what a collider's shape is made from, the Bullet shapes made from
// colliders, and the hulls shared within one sync.
#include "engine/physics/PhysicsShapes.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/geometry/Mesh.h"

namespace engine {

// The number picks the case in SignatureOf and BuildShape, which then cast without checking, so
// all three must agree on it. 0 is a collider of no known type, for which BuildShape makes
// nothing.
int KindOf(const Collider& c) {
    // Leg pieces first: there are hundreds of them.
    if (dynamic_cast<const MeshCollider*>(&c)) return 4;
    if (dynamic_cast<const ConvexPiecesCollider*>(&c)) return 5;
    if (dynamic_cast<const BoxCollider*>(&c)) return 1;
    if (dynamic_cast<const SphereCollider*>(&c)) return 2;
    if (dynamic_cast<const CapsuleCollider*>(&c)) return 3;
    return 0;
}

// x on a grid of 1 / grid steps (grid a power of two), rounded half away from zero.
float OnGrid(float x, float grid) {
    // With grid 4, 0.3 becomes 1.2, then 1.7, is cut to 1 and gives 0.25; -0.375 becomes -1.5,
    // then -2 and gives -0.5. Going through an integer also turns -0 into +0, which matters
    // because HullFrom hashes the bits of the result.
    const float r = x * grid;
    return static_cast<float>(static_cast<long long>(r + (r >= 0.0f ? 0.5f : -0.5f))) *
           (1.0f / grid);
}

// What the shape is made from; kind is the collider's type (KindOf).
ShapeSig SignatureOf(const Collider& c, int kind) {
    // ColliderChanged compares this with the stored one to see whether a shape must be made again,
    // so whatever alters the shape has to be in it. Fields that a kind does not use keep their
    // defaults.
    ShapeSig s;
    s.kind = kind;
    s.trigger = c.isTrigger();
    switch (kind) {
        case 1: {
            auto& b = static_cast<const BoxCollider&>(c);
            s.center = b.center();
            s.size = b.size();
            break;
        }
        case 2: {
            auto& sp = static_cast<const SphereCollider&>(c);
            s.center = sp.center();
            s.radius = sp.radius();
            break;
        }
        case 3: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            s.center = cap.center();
            s.radius = cap.radius();
            s.height = cap.height();
            s.direction = cap.direction();
            break;
        }
        case 4: {
            auto& mc = static_cast<const MeshCollider&>(c);
            s.mesh = mc.sharedMesh().get();
            // The version goes with the pointer because the same mesh can get new vertices.
            // Without a mesh it is 0.
            s.meshVersion = mc.sharedMesh() ? mc.sharedMesh()->version() : 0;
            s.convex = mc.convex();
            break;
        }
        case 5:
            // The pieces themselves are not compared, only the version the collider gives them.
            s.meshVersion = static_cast<const ConvexPiecesCollider&>(c).version();
            break;
        default:
            break;
    }
    return s;
}

// The matrix of a transform's local placement (under its parent).
glm::mat4 LocalMatrix(const Transform& t) {
    // Scaling the columns of the rotation gives translation * rotation * scale: a scale of (2, 1,
    // 1) stretches along the object's own x axis, before it is turned.
    glm::mat4 m = glm::mat4_cast(t.localRotation());
    const glm::vec3 s = t.localScale();
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = glm::vec4(t.localPosition(), 1.0f);
    return m;
}

bool PhysicsWorld::Impl::Shapes::BuildShape(ColliderRec& c, const glm::mat4& rel, bool allowConcave,
                                            Built& out) {
    Decomposed d;
    if (c.sig.kind != 4) d = Decompose(rel);
    const glm::vec3 s = glm::abs(d.scale);
    switch (c.sig.kind) {
        case 1: {
            auto* b = static_cast<BoxCollider*>(c.col);
            const glm::vec3 half = 0.5f * glm::abs(b->size()) * s;
            if (half.x <= 0 || half.y <= 0 || half.z <= 0) return false;
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            const float minHalf = std::min({half.x, half.y, half.z});
            box->setMargin(std::min(0.04f, 0.25f * minHalf));
            out.shape = std::move(box);
            out.local = btTransform(d.pose.getRotation(),
                                    ToBt(glm::vec3(rel * glm::vec4(b->center(), 1.0f))));
            out.volume = 8.0f * half.x * half.y * half.z;
            return true;
        }
        case 2: {
            auto* sp = static_cast<SphereCollider*>(c.col);
            const float r = std::abs(sp->radius()) * std::max({s.x, s.y, s.z});
            if (r <= 0) return false;
            out.shape = std::make_unique<btSphereShape>(r);
            out.local = btTransform(d.pose.getRotation(),
                                    ToBt(glm::vec3(rel * glm::vec4(sp->center(), 1.0f))));
            out.volume = 4.0f / 3.0f * kPi * r * r * r;
            return true;
        }
        case 3: {
            auto* cap = static_cast<CapsuleCollider*>(c.col);
            const int dir = std::clamp(cap->direction(), 0, 2);
            const float across = std::max(s[(dir + 1) % 3], s[(dir + 2) % 3]);
            const float r = std::abs(cap->radius()) * across;
            const float h = std::max(0.0f, std::abs(cap->height()) * s[dir] - 2.0f * r);
            if (r <= 0) return false;
            if (dir == 0)
                out.shape = std::make_unique<btCapsuleShapeX>(r, h);
            else if (dir == 1)
                out.shape = std::make_unique<btCapsuleShape>(r, h);
            else
                out.shape = std::make_unique<btCapsuleShapeZ>(r, h);
            out.local = btTransform(d.pose.getRotation(),
                                    ToBt(glm::vec3(rel * glm::vec4(cap->center(), 1.0f))));
            out.volume = kPi * r * r * (h + 4.0f / 3.0f * r);
            return true;
        }
        case 4: {
            auto* mc = static_cast<MeshCollider*>(c.col);
            if (!mc->sharedMesh() || mc->sharedMesh()->vertices().empty()) return false;
            const auto& verts = mc->sharedMesh()->vertices();
            if (!mc->convex() && allowConcave && !mc->sharedMesh()->triangles().empty()) {
                const auto& tris = mc->sharedMesh()->triangles();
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
            if (!mc->convex() && !c.warnedConcave && !allowConcave) {
                c.warnedConcave = true;
                Log::WarningF("mesh collider on \"{}\" is not convex; a body uses its hull",
                              mc->gameObject().name());
            }
            return HullFrom(verts.data(), verts.size(), rel, out);
        }
        case 5: {
            // A compound of the pieces, for a static collider or a trigger.
            std::vector<Built> pieces;
            if (!BuildPieces(c, rel, pieces)) return false;
            auto compound =
                std::make_shared<btCompoundShape>(false, static_cast<int>(pieces.size()));
            for (Built& b : pieces) {
                compound->addChildShape(b.local, b.shape.get());
                out.volume += b.volume;
                out.parts.push_back(std::move(b.shape));
            }
            out.shape = std::move(compound);
            out.local = btTransform::getIdentity();
            return true;
        }
        default:
            return false;
    }
}

// The convex hull of n points (taken through `rel`), placed at their centroid.
// Hulls with the same points made during one sync are shared.
bool PhysicsWorld::Impl::Shapes::HullFrom(const glm::vec3* verts, size_t n, const glm::mat4& rel,
                                          Built& out, bool share) {
    if (n == 0) return false;
    // Unique points in the target frame, around their centroid.
    static thread_local std::vector<glm::vec3> pts;
    pts.clear();
    for (size_t i = 0; i < n; ++i) {
        const glm::vec3& v = verts[i];
        // Leg meshes repeat each corner three times in a row.
        if (!pts.empty() && pts.back() == v) continue;
        if (share && n <= 256 && std::find(pts.begin(), pts.end(), v) != pts.end()) continue;
        pts.push_back(v);
    }
    // rel * (p, 1) written out, in the same order of sums as the matrix
    // product (so the same bits), without a call per point.
    const glm::vec3 c0(rel[0]), c1(rel[1]), c2(rel[2]), c3(rel[3]);
    for (glm::vec3& p : pts)
        p = (c0 * p.x + c1 * p.y) + (c2 * p.z + c3);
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
    for (const glm::vec3& p : pts) {
        const glm::vec3 off = p - centroid;
        centred.push_back(
            ToBt(glm::vec3(OnGrid(off.x, kGrid), OnGrid(off.y, kGrid), OnGrid(off.z, kGrid))));
    }
    // Only a hull that may be shared needs its key.
    uint64_t key = 1469598103934665603ull;
    if (share)
        for (const btVector3& q : centred)
            for (int i = 0; i < 3; ++i) {
                uint32_t bits;
                std::memcpy(&bits, &q[i], sizeof bits);
                key = (key ^ bits) * 1099511628211ull;
            }
    if (auto shared = share ? FindHull(key, centred) : nullptr) {
        out.shape = std::move(shared);
    } else {
        std::shared_ptr<btConvexHullShape> hull;
        if (pts.size() > 64) {
            hull = std::make_shared<btConvexHullShape>(
                &centred[0].x(), static_cast<int>(centred.size()), sizeof(btVector3));
            hull->optimizeConvexHull();
            hull->setMargin(kHullMargin);
            hull->recalcLocalAabb();
        } else {
            hull = std::make_shared<MarginHull>(centred.data(), static_cast<int>(centred.size()),
                                                kHullMargin);
        }
        if (share) hulls[key].push_back({centred, hull});
        out.shape = std::move(hull);
    }
    out.local = btTransform(btQuaternion::getIdentity(), ToBt(centroid));
    const glm::vec3 ext = glm::max(hi - lo, glm::vec3(2.0f * kHullMargin));
    out.volume = ext.x * ext.y * ext.z;
    return true;
}

// One hull per piece, in order. Two colliders with the same pieces in the same
// frame (the two legs of one stroke) share their hulls: the second takes the
// first one's.
bool PhysicsWorld::Impl::Shapes::BuildPieces(ColliderRec& c, const glm::mat4& rel,
                                             std::vector<Built>& out) {
    auto* pc = static_cast<ConvexPiecesCollider*>(c.col);
    const int count = pc->pieceCount();
    out.reserve(out.size() + static_cast<size_t>(count));
    for (const PiecesMade& made : piecesMade)
        if (made.rel == rel && made.stride == pc->pieceStride() && made.size == pc->pieceSize() &&
            *made.points == pc->points()) {
            for (const PiecesMade::Piece& p : made.pieces) {
                Built b;
                b.shape = p.shape;
                b.local = p.local;
                b.volume = p.volume;
                out.push_back(std::move(b));
            }
            return !made.pieces.empty();
        }
    PiecesMade made{rel, pc->pieceStride(), pc->pieceSize(), &pc->points(), {}};
    made.pieces.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::span<const glm::vec3> piece = pc->Piece(i);
        Built b;
        // The pieces repeat their points in runs, not elsewhere.
        if (!HullFrom(piece.data(), piece.size(), rel, b, false)) continue;
        made.pieces.push_back({b.shape, b.local, b.volume});
        out.push_back(std::move(b));
    }
    piecesMade.push_back(std::move(made));
    return !out.empty();
}

std::shared_ptr<btCollisionShape> PhysicsWorld::Impl::Shapes::FindHull(
    uint64_t key, const std::vector<btVector3>& pts) {
    auto it = hulls.find(key);
    if (it == hulls.end()) return nullptr;
    for (const Hull& h : it->second)
        if (h.points.size() == pts.size() && std::equal(pts.begin(), pts.end(), h.points.begin()))
            return h.shape;
    return nullptr;
}

}  // namespace engine
