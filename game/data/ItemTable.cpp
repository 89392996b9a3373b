/*
 * Looks skins up by scanning the catalogue linearly, passing over null entries.
 */
#include "game/data/ItemTable.h"

std::shared_ptr<ItemBase> ItemTable::GetItemById(std::int64_t id) const {
    for (const auto& item : items)
        if (item && item->itemId == id) return item;
    return nullptr;
}
