#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
class ItemBase;
class LoadoutUI;

// One owned skin on the loadout screen: its icon, name, a border while it is equipped, and a
// button that equips or unequips it (and saves at once).
class UIItemCard : public engine::Component {
  public:
    engine::Ref<engine::Image> itemIconImage;
    engine::Ref<engine::Text> actionButtonText;
    engine::Ref<engine::Text> itemNameText;
    engine::Ref<engine::Image> activeItemBorder;
    // Optional: the button's plate, coloured by what a press does, so "Equip" and "Unequip"
    // tell apart at a glance.
    engine::Ref<engine::Image> actionButtonImage;
    // Optional: the stage the icon stands on, given the colour of the icon's own ground.
    engine::Ref<engine::Image> iconStage;
    glm::vec4 equipColor{0.30f, 0.78f, 0.40f, 1.0f};
    glm::vec4 unequipColor{0.35f, 0.37f, 0.45f, 1.0f};
    // The caption's colour on each (with actionButtonImage).
    glm::vec4 equipTextColor{1.0f};
    glm::vec4 unequipTextColor{1.0f};

    // Fills the card for `item`, equipped when its id is either equipped id.
    void SetupUI(std::shared_ptr<ItemBase> item, LoadoutUI* screen);
    // Bound to the card's button: equips or unequips, then has the screen rebuild its cards.
    void ButtonPressed();

    const std::shared_ptr<ItemBase>& item() const { return _itemThisCardRepresent; }
    bool equipped() const { return _itemEquipped; }
    const std::string& actionString() const { return _actionString; }

  private:
    void EquipItem();
    void UnEquipItem();
    // Writes `id` into the equipped field of the item's kind (re-dressing the body for a body
    // skin), then saves.
    void SetEquipped(std::int64_t id);

    std::shared_ptr<ItemBase> _itemThisCardRepresent;
    bool _itemEquipped = false;
    [[maybe_unused]] bool _willPurchaseWithVideo = false;
    std::string _actionString;
    engine::Ref<LoadoutUI> _loadoutUI;
};
