#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class Texture2D;
}

// One item of the skin catalogue (content/items.json). Its id is what the save
// record stores for owned and equipped skins; 0 is never an item.
class ItemBase {
  public:
    virtual ~ItemBase() = default;

    std::int64_t itemId = 0;
    std::string itemName;
    // Shown on the loadout card and the case screens: the catalogue's picture, else the skin's
    // pattern or colour, replaced by a picture of the skin the first time a screen shows it in a
    // window (SkinIconOf, game/shop/SkinIcons.h).
    std::shared_ptr<engine::Texture2D> itemIcon;
    // Set once SkinIconOf has had this skin's picture painted (or tried to).
    bool itemIconPainted = false;
    std::int32_t itemPrice = 0;
    bool isPurchasableByVideo = false;
};
