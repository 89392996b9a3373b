#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace engine {
class Material;
class Mesh;
}  // namespace engine

// Body colours and shapes that bot walkers are dressed in.
class CosmeticLibrary : public engine::Component {
  public:
    std::vector<std::shared_ptr<engine::Material>> bodyMaterials;
    std::vector<std::shared_ptr<engine::Mesh>> bodyShapes;
};
