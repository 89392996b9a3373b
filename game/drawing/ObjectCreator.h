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

    // Enters itself in the game manager's Refs.
    void OnCreate() override;

    // Builds a new leg from the stroke; the caller owns the returned object
    // (parents it, joints it, destroys it). A stroke of fewer than two points
    // builds nothing and returns nullptr.
    engine::GameObject* Build(const std::vector<glm::vec3>& _worldSpacePositions,
                              const ObjectCreatorSettings& _settings);

  private:
    friend class ObjectCreatorTestAccess;

    // 12 vertices per stroke point: the four corners of its cross-section, each
    // three times, so that every face shades flat.
    std::vector<glm::vec3> CreateVertices(const std::vector<glm::vec3>& _positions, float _width,
                                          float _lenghtFactor, MeshPivotPoint _pivot);
    // 24 (n - 1) + 12 indices: start cap, four faces per segment, end cap.
    std::vector<int> CreateTriangles(const std::vector<glm::vec3>& _positions);

    // The walker asks for two legs of one stroke in the same frame. The second
    // takes the first one's arrays instead of working out the same numbers
    // again; it still gets a mesh and pieces of its own. Anything else (another
    // frame, other points or settings, a first mesh changed or gone) builds
    // from scratch.
    struct LastLeg {
        long long frame = -1;
        std::vector<glm::vec3> points;
        ObjectCreatorSettings settings;
        std::weak_ptr<const engine::Mesh> mesh;
        unsigned long meshVersion = 0;
    };
    LastLeg last_;
    // The last leg's mesh when this stroke and these settings, in this frame,
    // make the same mesh; nullptr otherwise.
    std::shared_ptr<const engine::Mesh> SameAsLast(const std::vector<glm::vec3>& _positions,
                                                   const ObjectCreatorSettings& _settings) const;
};
