#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Template.h"
#include "game/drawing/ObjectCreatorSettings.h"

namespace engine {
class GameObject;
}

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
};
