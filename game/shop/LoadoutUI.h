#pragma once

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "game/uikit/UIScreen.h"

namespace engine {
class Button;
class GameObject;
class Text;
class Transform;
}  // namespace engine
class ItemTable;
class UIItemCard;

// The loadout screen: one card per owned skin, in catalogue order, each equipping or unequipping
// its skin; the prompt when nothing is owned; the coin balance. The cards come a page at a time
// (as many as the grid shows), with buttons to the previous and the next page and "2 / 15"
// between them when there is more than one; only the page on show has cards. While open it
// refreshes after an advert reward.
class LoadoutUI : public UIScreen {
  public:
    engine::Ref<engine::GameObject> emptyInventoryPrompt;
    engine::Ref<engine::Text> balanceText;
    std::shared_ptr<const ItemTable> itemTable;
    // The cards go under it (a grid lays them out).
    engine::Ref<engine::Transform> itemCardContainer;
    // Makes one card; its root carries a UIItemCard.
    engine::Template itemCardTemplate;
    // How many cards a page holds: what the grid shows at once.
    int cardsPerPage = 20;
    // The page buttons and the page number; shown under pagesRow only while there are pages.
    engine::Ref<engine::GameObject> pagesRow;
    engine::Ref<engine::Button> previousPageButton;
    engine::Ref<engine::Button> nextPageButton;
    engine::Ref<engine::Text> pageText;

    // Shows the screen and rebuilds it.
    void OpenThis() override;
    // Hides the screen (the cards stay until the next rebuild).
    void CloseThis() override;
    // Rebuilds the cards, then the prompt and the balance. Cards call it after their button.
    void UpdateUI();

    // The cards shown now, in catalogue order.
    const std::vector<engine::Ref<UIItemCard>>& activeItemCards() const { return _activeItemCards; }

    // The page on show (from 0) and how many there are (at least 1).
    int page() const { return _page; }
    int pageCount() const { return _pageCount; }
    // Shows another page; one past either end stays where it is.
    void ShowPage(int page);

    void OnEnable() override;
    void OnDisable() override;

  private:
    void FillTheItemsUI();
    void ClearTheItemsUI();
    void OnRewardGranted();

    std::vector<engine::Ref<UIItemCard>> _activeItemCards;
    int _page = 0;
    int _pageCount = 1;
};
