#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "game/uikit/UIScreen.h"

namespace engine {
class Text;
}
class ModCardBase;

// The upgrade shop: the coin balance and one card per upgrade. Purchases and slider moves change
// the live record at once; closing the shop (its button or the back key) writes it to disk.
class ModsUI : public UIScreen {
  public:
    engine::Ref<engine::Text> balanceText;
    std::vector<engine::Ref<ModCardBase>> cards;

    // Shows the shop and refreshes the balance and every card.
    void OpenThis() override;
    // Saves the record, then hides the shop.
    void CloseThis() override;

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend struct ModsUITestAccess;
    void UpdateUI();
    void SetupCards();
    void PlayerCoinsUpdated(float newBalance);
};
