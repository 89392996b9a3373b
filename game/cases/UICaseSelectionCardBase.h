#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
}

namespace Orvanth::CaseOpeningToolkit::Demo::UI {

// A case's card on the case selection panel: its button leads to the case's own panel.
class UICaseSelectionCardBase : public engine::Component {
  public:
    // The card's main button.
    engine::Ref<engine::Button> openButton;
    // The selection panel that holds the cards.
    engine::Ref<engine::GameObject> caseSelectionPanel;
    // The panel of this card's case.
    engine::Ref<engine::GameObject> caseOpeningPanel;

    // Shows the case's panel, then hides the selection panel.
    virtual void Select() = 0;

  protected:
    void ShowCasePanel() {
        if (caseOpeningPanel) caseOpeningPanel->SetActive(true);
        if (caseSelectionPanel) caseSelectionPanel->SetActive(false);
    }
};

}  // namespace Orvanth::CaseOpeningToolkit::Demo::UI
