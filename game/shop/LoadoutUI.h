#pragma once

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "game/uikit/UIScreen.h"

namespace engine {
class GameObject;
class Text;
class Transform;
}  // namespace engine
class ItemTable;
class UIItemCard;

// The loadout screen: one card per owned skin, in catalogue order, each equipping or unequipping
// its skin; the prompt when nothing is owned; the coin balance. While open it refreshes after an
// advert reward.
class LoadoutUI : public UIScreen {
  public:
    engine::Ref<engine::GameObject> emptyInventoryPrompt;
    engine::Ref<engine::Text> balanceText;
    std::shared_ptr<const ItemTable> itemTable;
    // The cards go under it (a grid lays them out).
    engine::Ref<engine::Transform> itemCardContainer;
    // Makes one card; its root carries a UIItemCard.
    engine::Template itemCardTemplate;

    // Shows the screen and rebuilds it.
    void OpenThis() override;
    // Hides the screen (the cards stay until the next rebuild).
    void CloseThis() override;
    // Rebuilds the cards, then the prompt and the balance. Cards call it after their button.
    void UpdateUI();

    // The cards shown now, in catalogue order.
    const std::vector<engine::Ref<UIItemCard>>& activeItemCards() const { return _activeItemCards; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    void FillTheItemsUI();
    void ClearTheItemsUI();
    void OnRewardGranted();

    std::vector<engine::Ref<UIItemCard>> _activeItemCards;
};
