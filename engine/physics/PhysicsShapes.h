#pragma once

// Bullet shapes made from colliders, and the hull cache: the hulls and pieces
// made during one sync, so that equal hulls (the two legs of one stroke) share
// one Bullet shape.
//
// Owns only the cache; a shape it makes belongs to whoever asked for it (a
// group's compound or a lone collider). Called by the bodies part (the
// children of a group) and the colliders part (statics and triggers);
// PhysicsWorld::Impl clears the cache once a sync has made its groups.

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/PhysicsRecords.h"

namespace engine {

struct PhysicsWorld::Impl::Shapes {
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
    // The hulls of a ConvexPiecesCollider, each a child of the body's compound.
    bool BuildPieces(ColliderRec& c, const glm::mat4& rel, std::vector<Built>& out);
    // Forgets the hulls of this sync (the shapes live on where they were used).
    void Clear() {
        hulls.clear();
        piecesMade.clear();
    }

  private:
    // share: look for an equal hull made in this sync first (and drop repeated
    // points anywhere, not only in runs).
    bool HullFrom(const glm::vec3* verts, size_t n, const glm::mat4& rel, Built& out,
                  bool share = true);
    std::shared_ptr<btCollisionShape> FindHull(uint64_t key, const std::vector<btVector3>& pts);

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
};

}  // namespace engine
