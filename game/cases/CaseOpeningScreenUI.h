#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

namespace Orvanth::CaseOpeningToolkit::Demo::UI {

// The case screen: the balance, the panel with one card per case and one panel per case.
// Closing goes from a case's panel back to the cards, and from the cards out of the screen.
class CaseOpeningScreenUI : public engine::Component {
  public:
    engine::Ref<engine::Text> balanceText;
    // Layout text only; nothing writes it.
    engine::Ref<engine::Text> keysText;
    engine::Ref<engine::GameObject> caseSelectionPanel;
    engine::Ref<engine::GameObject> coinOpenPanel;
    engine::Ref<engine::GameObject> blueCaseOpenPanel;

    void OpenThis();
    void CloseThis();

    void OnEnable() override;
    void OnDisable() override;

  private:
    void PlayerCoinsUpdated(float newBalance);
};

// A balance in the plain text form of a single-precision number: 1250 shows as 1250, 10.5 as 10.5.
std::string BalanceText(float balance);

}  // namespace Orvanth::CaseOpeningToolkit::Demo::UI
