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

// A walker's head as its marker in the progress bars: a white rounded square (tinted by the
// element's colour into the walker's own) with an ink rim and two ink eyes looking along the
// race, to the right.
std::shared_ptr<engine::Texture2D> Head();

}  // namespace sprites
