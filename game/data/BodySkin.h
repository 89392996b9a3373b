#pragma once

#include <memory>

#include "game/data/ItemBase.h"

namespace engine {
class Material;
}

// A skin for the main body of the player's walker.
class BodySkin : public ItemBase {
  public:
    std::shared_ptr<engine::Material> material;
};
