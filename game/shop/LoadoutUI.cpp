#include "game/shop/LoadoutUI.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/ads/TavlinAdManager.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"
#include "game/data/ItemTable.h"
#include "game/shop/UIItemCard.h"

namespace {

PersistentData* Data() {
    GameManager* gm = GameManager::Instance;
    return gm ? gm->PersistentData.Get() : nullptr;
}

}  // namespace

void LoadoutUI::OpenThis() {
    UIScreen::OpenThis();
    UpdateUI();
}

void LoadoutUI::CloseThis() {
    UIScreen::CloseThis();
}

void LoadoutUI::OnEnable() {
    UIScreen::OnEnable();
    if (TavlinAdManager* ads = TavlinAdManager::Instance)
        ads->OnRewardGranted.Add(this, [this] { OnRewardGranted(); });
}

void LoadoutUI::OnDisable() {
    UIScreen::OnDisable();
    if (TavlinAdManager* ads = TavlinAdManager::Instance) ads->OnRewardGranted.Remove(this);
}

void LoadoutUI::OnRewardGranted() {
    if (gameObject().activeSelf()) UpdateUI();
}

void LoadoutUI::UpdateUI() {
    const PersistentData* data = Data();
    const std::int32_t owned =
        data && data->liveSaveData.boughtItems ? data->liveSaveData.boughtItems->Count() : 0;
    FillTheItemsUI();
    if (emptyInventoryPrompt) emptyInventoryPrompt->SetActive(owned <= 0);
    if (balanceText && data) {
        balanceText->text = fmt::format("{}", data->liveSaveData.playerCoins);
        balanceText->SetAllDirty();
    }
}

void LoadoutUI::ClearTheItemsUI() {
    for (const auto& card : _activeItemCards) {
        if (!card) continue;
        // Out of the layout at once; the object goes at the end of the frame.
        card->gameObject().SetActive(false);
        engine::World::Current().Destroy(&card->gameObject());
    }
    _activeItemCards.clear();
}

void LoadoutUI::FillTheItemsUI() {
    ClearTheItemsUI();
    const PersistentData* data = Data();
    if (!itemTable || !data || !data->liveSaveData.boughtItems || !itemCardTemplate) return;
    const Int64List& owned = *data->liveSaveData.boughtItems;
    for (const auto& item : itemTable->items) {
        if (!item || !owned.Contains(item->itemId)) continue;
        engine::GameObject* copy = engine::World::Current().Instantiate(
            itemCardTemplate, glm::vec3(0.0f), std::nullopt, nullptr);
        if (itemCardContainer) copy->transform().SetParent(itemCardContainer.Get(), false);
        UIItemCard* card = copy->GetComponent<UIItemCard>();
        if (!card) continue;
        card->SetupUI(item, this);
        _activeItemCards.emplace_back(card);
    }
}
