#pragma once

#include <memory>

namespace engine {
class Transform;
class World;
}  // namespace engine
struct UpgradeConfig;
class ItemTable;
class ModsUI;
class LoadoutUI;

// The two shop screens of a level, built inactive under `parent` (a canvas element); the menu
// bar opens them. Element names, for scripts:
//   upgrade shop: "UpgradesScreen", "UpgradesBalance", "UpgradesCloseButton", and per upgrade
//     (Speed, Stability) "<U>Title", "<U>Cost", "<U>UpgradeButton", "<U>Slider" (the one to
//     drag), "<U>LockSlider", "<U>Output";
//   loadout: "SkinsScreen", "SkinsBalance", "SkinsCloseButton", "SkinsEmptyPrompt",
//     "SkinsGrid", and per owned skin "ItemCard <id>" with its button "ItemButton <id>".
struct ShopScreens {
    ModsUI* mods = nullptr;
    LoadoutUI* loadout = nullptr;
};
ShopScreens BuildShopScreens(engine::World& world, engine::Transform& parent,
                             std::shared_ptr<const UpgradeConfig> upgrade,
                             std::shared_ptr<const ItemTable> items);
