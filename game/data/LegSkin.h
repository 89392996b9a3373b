#pragma once

#include <memory>

#include "game/data/ItemBase.h"

namespace engine {
class Material;
}

// A skin for both legs of the player's walker.
class LegSkin : public ItemBase {
  public:
    std::shared_ptr<engine::Material> material;
};
