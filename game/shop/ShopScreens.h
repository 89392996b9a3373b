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

// The two shop screens of a level, built closed on `canvas` (the level's screens canvas); the
// menu bar opens them, their X and the back key close them. Element names, for scripts:
//   upgrade shop: "UpgradesScreen", "UpgradesBalance", "UpgradesScreenClose", and per upgrade
//     (Speed, Stability) "<U>Title", "<U>Cost", "<U>UpgradeButton", "<U>Slider" (the one to
//     drag), "<U>LockSlider", "<U>Output";
//   loadout: "SkinsScreen", "SkinsBalance", "SkinsScreenClose", "SkinsEmptyPrompt",
//     "SkinsGrid", and per owned skin "ItemCard <id>" with its button "ItemButton <id>".
struct ShopScreens {
    ModsUI* mods = nullptr;
    LoadoutUI* loadout = nullptr;
};
ShopScreens BuildShopScreens(engine::World& world, engine::Transform& canvas,
                             std::shared_ptr<const UpgradeConfig> upgrade,
                             std::shared_ptr<const ItemTable> items);
