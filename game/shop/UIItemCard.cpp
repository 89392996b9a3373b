/*
 * Fills one loadout card from a skin and carries out its button. SetupUI compares the skin's id
 * with the equipped ids in the save and sets the caption, which ButtonPressed later reads to
 * choose between equipping and unequipping. Both paths end in SetEquipped, which writes the save,
 * and then the screen is told to update.
 */
#include "game/shop/UIItemCard.h"

#include <string>
#include <typeinfo>

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/BodySkin.h"
#include "game/data/LegSkin.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"
#include "game/shop/LoadoutUI.h"
#include "game/shop/SkinIcons.h"
#include "game/walker/DWalker.h"
#include "game/walker/DWalkerItemLoadout.h"

namespace {

// The player's walker, when the level has one.
DWalker* PlayerWalker() {
    GameManager* gm = GameManager::Instance;
    // A missing manager, reference set or loadout gives null here, and callers then skip the
    // walker.
    DWalkerItemLoadout* loadout = gm && gm->Refs ? gm->Refs->PlayerLoadout.Get() : nullptr;
    return loadout ? loadout->DWalker() : nullptr;
}

}  // namespace

void UIItemCard::SetupUI(std::shared_ptr<ItemBase> item, LoadoutUI* screen) {
    _loadoutUI.Reset(screen);
    _itemThisCardRepresent = std::move(item);
    const ItemBase* it = _itemThisCardRepresent.get();
    // A null item leaves the widgets as they were, though the screen and the empty item are
    // already stored.
    if (!it) return;
    // Named after the item, so that scripts find a card and its button.
    gameObject().SetName("ItemCard " + std::to_string(it->itemId));
    if (actionButtonText)
        if (engine::Transform* button = actionButtonText->transform().parent())
            button->gameObject().SetName("ItemButton " + std::to_string(it->itemId));
    if (itemIconImage) {
        itemIconImage->sprite = SkinIconOf(*_itemThisCardRepresent);
        itemIconImage->SetAllDirty();
    }
    if (iconStage) {
        iconStage->color = SkinIconBackground(*_itemThisCardRepresent);
        iconStage->SetAllDirty();
    }
    if (itemNameText) {
        itemNameText->text = it->itemName;
        itemNameText->SetAllDirty();
    }
    const PersistentData* data = GameManager::CurrentData();
    // The id is compared with both fields whatever the item's kind, so leg and body skins need ids
    // distinct from each other.
    const bool equipped = data && (it->itemId == data->liveSaveData.currentLegSkin ||
                                   it->itemId == data->liveSaveData.currentBodySkin);
    _itemEquipped = equipped;
    // This string is both the caption and the card's state: ButtonPressed compares its exact text,
    // so a changed or translated wording must be changed there too.
    _actionString = equipped ? "Unequip" : "Equip";
    if (activeItemBorder) activeItemBorder->SetEnabled(equipped);
    if (actionButtonImage) {
        actionButtonImage->color = equipped ? unequipColor : equipColor;
        if (actionButtonText)
            actionButtonText->color = equipped ? unequipTextColor : equipTextColor;
    }
    if (actionButtonText) {
        actionButtonText->text = _actionString;
        actionButtonText->SetAllDirty();
    }
}

void UIItemCard::ButtonPressed() {
    // Still empty when SetupUI has not yet been given an item.
    if (_actionString.empty()) return;
    if (_actionString == "Equip")
        EquipItem();
    else if (_actionString == "Unequip")
        UnEquipItem();
    else
        return;
    // Comes last, after the save is written, and no member of this card is touched afterwards,
    // since the update may replace the cards.
    if (LoadoutUI* screen = _loadoutUI.Get()) screen->UpdateUI();
}

void UIItemCard::EquipItem() {
    if (_itemThisCardRepresent) SetEquipped(_itemThisCardRepresent->itemId);
}

void UIItemCard::UnEquipItem() {
    // An id of 0 in the save field stands for nothing equipped.
    SetEquipped(0);
}

void UIItemCard::SetEquipped(std::int64_t id) {
    PersistentData* data = GameManager::CurrentData();
    if (!data) return;
    // The exact kind decides; an item of any other kind changes nothing but is still saved.
    const ItemBase* item = _itemThisCardRepresent.get();
    // typeid matches the exact class, unlike dynamic_cast, so a class derived from LegSkin would
    // not be taken for one.
    if (item && typeid(*item) == typeid(LegSkin)) {
        data->liveSaveData.currentLegSkin = id;
    } else if (item && typeid(*item) == typeid(BodySkin)) {
        data->liveSaveData.currentBodySkin = id;
        if (DWalker* walker = PlayerWalker()) walker->ApplyBodySkin();
    }
    data->SaveFile();
}
