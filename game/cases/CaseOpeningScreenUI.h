#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/uikit/UIScreen.h"

namespace engine {
class Text;
}

namespace Orvanth::CaseOpeningToolkit::Demo::UI {

// The case screen: the balance, the panel with one card per case and one panel per case.
// Closing (its close button, the back key) goes from a case's panel back to the cards, and from
// the cards out of the screen.
class CaseOpeningScreenUI : public UIScreen {
  public:
    engine::Ref<engine::Text> balanceText;
    // Layout text only; nothing writes it.
    engine::Ref<engine::Text> keysText;
    engine::Ref<engine::GameObject> caseSelectionPanel;
    engine::Ref<engine::GameObject> coinOpenPanel;
    engine::Ref<engine::GameObject> blueCaseOpenPanel;

    void OpenThis() override;
    void CloseThis() override;

    void OnEnable() override;
    void OnDisable() override;

  private:
    void PlayerCoinsUpdated(float newBalance);
};

// A balance in the plain text form of a single-precision number: 1250 shows as 1250, 10.5 as 10.5.
std::string BalanceText(float balance);

}  // namespace Orvanth::CaseOpeningToolkit::Demo::UI
