#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/data/ItemBase.h"

// The skin catalogue: leg and body skins mixed, in catalogue order.
class ItemTable {
  public:
    std::vector<std::shared_ptr<ItemBase>> items;

    // The first item in catalogue order with this id; nullptr when there is none
    // (the catalogue holds no item 0, so 0 finds nothing).
    std::shared_ptr<ItemBase> GetItemById(std::int64_t id) const;
};
