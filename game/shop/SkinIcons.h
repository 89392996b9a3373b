#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>

namespace engine {
class Texture2D;
}
class ItemBase;

// Makes the picture of one skin for its cards, or nullptr when it cannot.
using SkinIconPainter = std::function<std::shared_ptr<engine::Texture2D>(const ItemBase&)>;

// Turns on the pictures of the skins (an empty painter turns them off). The window program
// passes SkinIconStudio; without a painter the cards show the skin's pattern or colour.
void SetSkinIconPainter(SkinIconPainter painter);

// The icon a card or a case shows for `skin`. The first call for a skin, while a painter is
// set, has it painted and keeps the picture in the skin's itemIcon; later calls, and every
// call without a painter, return itemIcon as it is. A painted picture keeps no copy of its
// pixels once drawn: in a new GL context (another window) the next call paints it again. So a
// screen pays for the pictures it shows, when it first shows them, and never for the rest of the
// catalogue.
std::shared_ptr<engine::Texture2D> SkinIconOf(ItemBase& skin);

// The ground a skin's painted picture stands on: pale blue for legs, warm paper for bodies. A
// card frames the picture on a stage of this colour, so the picture's square edge melts into it.
glm::vec4 SkinIconBackground(const ItemBase& skin);

// A painter that draws a skin on a leg (a loop, the shape players draw most) or on the walker's
// body of `bodySize`, lit and turned a little so that its gloss shows, into a picture of
// `pixels` x `pixels`. Needs the window's GPU: without one it paints nothing.
SkinIconPainter SkinIconStudio(glm::vec3 bodySize, int pixels = 192);
