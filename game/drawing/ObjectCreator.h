#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Template.h"
#include "game/drawing/ObjectCreatorSettings.h"

namespace engine {
class GameObject;
class Mesh;
}  // namespace engine

// The level's leg builder: turns a stroke (world points, at least two) into a
// leg object with a square-tube mesh along the stroke and one convex collider
// piece per stroke segment.
class ObjectCreator : public engine::Component {
  public:
    // The leg: mesh filter and renderer, Creation, Rigidbody, FixedJoint and
    // LegContact.
    engine::Template creationTemplate;
    // Off: the legs are never drawn (a headless race that takes no pictures).
    // A leg then gets its collider pieces and no render mesh: its mesh stays
    // empty.
    bool drawn = true;

    // Enters itself in the game manager's Refs.
    void OnCreate() override;

    // Builds a new leg from the stroke; the caller owns the returned object
    // (parents it, joints it, destroys it). A stroke of fewer than two points
    // builds nothing and returns nullptr.
    engine::GameObject* Build(const std::vector<glm::vec3>& _worldSpacePositions,
                              const ObjectCreatorSettings& _settings);

  private:
    friend class ObjectCreatorTestAccess;

    // 4 corners per stroke point: its square cross-section (the collider's
    // points, and the mesh's corners).
    static std::vector<glm::vec3> CreateCorners(const std::vector<glm::vec3>& _positions,
                                                float _width, float _lenghtFactor,
                                                MeshPivotPoint _pivot);
    // 12 vertices per stroke point: the four corners of its cross-section, each
    // three times, so that every face shades flat.
    static std::vector<glm::vec3> CreateVertices(const std::vector<glm::vec3>& _corners);
    // 24 (n - 1) + 12 indices: start cap, four faces per segment, end cap.
    static std::vector<int> CreateTriangles(int _points);

    // The walker asks for two legs of one stroke in the same frame. The second
    // takes the first one's corners (and its mesh's arrays, while that mesh is
    // as built) instead of working out the same numbers again; it still gets a
    // mesh and pieces of its own. Anything else (another frame, other points
    // or settings) builds from scratch.
    struct LastLeg {
        long long frame = -1;
        std::vector<glm::vec3> points;
        ObjectCreatorSettings settings;
        std::vector<glm::vec3> corners;
        std::weak_ptr<const engine::Mesh> mesh;
        unsigned long meshVersion = 0;
    };
    LastLeg last_;
    // Whether this stroke and these settings, in this frame, make the last
    // leg again.
    bool SameAsLast(const std::vector<glm::vec3>& _positions,
                    const ObjectCreatorSettings& _settings) const;
};
