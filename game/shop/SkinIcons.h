#pragma once

#include <glm/glm.hpp>

class ItemTable;

// Gives every skin of the catalogue its icon: a picture of the skin on a leg (drawn as a loop,
// the shape players draw most) or on the walker's body of `bodySize`, lit and turned a little so
// that its gloss shows, drawn by the game into a picture of `pixels` x `pixels`. Needs the
// window's GPU: without one nothing changes and the cards keep their pattern or colour. Returns
// the number of icons painted.
int PaintSkinIcons(const ItemTable& table, glm::vec3 bodySize, int pixels = 192);
