#pragma once

#include <memory>

namespace engine {
class Texture2D;
}

// Small pictures the game paints itself, made once and shared.
namespace sprites {

// A gold coin seen face on: a darker rim, a bright face and a raised inner ring, on transparent
// corners.
std::shared_ptr<engine::Texture2D> Coin();

// A white disc with a soft edge (tinted by the element's colour): markers and dots.
std::shared_ptr<engine::Texture2D> Disc();

}  // namespace sprites
