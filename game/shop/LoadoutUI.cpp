/*
 * Turns the player's bought items into one page of cards, with the page buttons, the empty prompt
 * and the coin balance around them. Opening the screen, turning a page and an advert reward all
 * lead to UpdateUI, which drops the cards on show and builds the page again from the current save
 * record. The page count found by that rebuild is what ShowPage checks the next request against.
 */
#include "game/shop/LoadoutUI.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/TavlinAdManager.h"
#include "game/data/ItemTable.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"
#include "game/shop/UIItemCard.h"

void LoadoutUI::OpenThis() {
    UIScreen::OpenThis();
    _page = 0;
    UpdateUI();
}

void LoadoutUI::ShowPage(int page) {
    // Asking for the page already on show also returns here, so it costs no rebuild.
    if (page < 0 || page >= _pageCount || page == _page) return;
    _page = page;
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
    // Removes by the same key that OnEnable added with.
    if (TavlinAdManager* ads = TavlinAdManager::Instance) ads->OnRewardGranted.Remove(this);
}

void LoadoutUI::OnRewardGranted() {
    if (gameObject().activeSelf()) UpdateUI();
}

void LoadoutUI::UpdateUI() {
    const PersistentData* data = GameManager::CurrentData();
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
    const PersistentData* data = GameManager::CurrentData();
    std::vector<std::shared_ptr<ItemBase>> owned;
    if (itemTable && data && data->liveSaveData.boughtItems) {
        const Int64List& bought = *data->liveSaveData.boughtItems;
        // Walking the table rather than the bought list gives catalogue order, and an id bought
        // twice still yields one card.
        for (const auto& item : itemTable->items)
            if (item && bought.Contains(item->itemId)) owned.push_back(item);
    }
    // At least 1: zero would divide by zero below, and a negative count would turn into a huge
    // unsigned one.
    const std::size_t perPage = static_cast<std::size_t>(std::max(1, cardsPerPage));
    // Rounds up: 17 skins at 16 a page give (17 + 15) / 16 = 2 pages, and no skins still give one.
    _pageCount = std::max<int>(1, static_cast<int>((owned.size() + perPage - 1) / perPage));
    _page = std::clamp(_page, 0, _pageCount - 1);
    if (pagesRow) pagesRow->SetActive(_pageCount > 1);
    if (previousPageButton) previousPageButton->interactable = _page > 0;
    if (nextPageButton) nextPageButton->interactable = _page + 1 < _pageCount;
    if (pageText) {
        pageText->text = fmt::format("{} / {}", _page + 1, _pageCount);
        pageText->SetAllDirty();
    }
    if (!itemCardTemplate) return;
    const std::size_t first = static_cast<std::size_t>(_page) * perPage;
    // The last page can be short: with 17 skins, page 1 runs from 16 to min(17, 32), a single
    // card.
    const std::size_t end = std::min(owned.size(), first + perPage);
    for (std::size_t i = first; i < end; ++i) {
        engine::GameObject* copy = engine::World::Current().Instantiate(
            itemCardTemplate, glm::vec3(0.0f), std::nullopt, nullptr);
        if (itemCardContainer) copy->transform().SetParent(itemCardContainer.Get(), false);
        UIItemCard* card = copy->GetComponent<UIItemCard>();
        if (!card) continue;
        card->SetupUI(owned[i], this);
        _activeItemCards.emplace_back(card);
    }
}
