#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace Orvanth::CaseOpeningToolkit::Base {
class CaseItemBase;
}

namespace Orvanth::CaseOpeningToolkit::Demo {

class BlueCaseController;

// Shown after every skin case opening: the won skin with a claim button, or, when the player
// owns it already, a sell button and a note.
class ClaimPanel : public engine::Component {
  public:
    engine::Ref<engine::Image> iconImage;
    engine::Ref<engine::Text> itemNameText;
    // Shown with the sell button when the skin is owned already.
    engine::Ref<engine::Text> extraText;
    engine::Ref<engine::Button> claimButton;
    engine::Ref<engine::Button> sellButton;
    // The sell button's caption, which names the coins a sale pays ("SELL FOR 40"); optional.
    engine::Ref<engine::Text> sellButtonText;

    // The item to show and the case that opened it.
    void Setup(Base::CaseItemBase* item, BlueCaseController* caseController);
    // Grows the panel in from nothing.
    void OpenClaimPanel();
    // Adds the skin to the owned items and hides the panel (saved when the case closes).
    void ClaimItem();
    // Pays the skin's value and hides the panel (saved when the case closes).
    void SellItem();
    // Claims a new skin, sells an owned one (the case settling a closed opening).
    void ClaimOrSell();

    Base::CaseItemBase* CurrentItem() const { return _currentItem; }

    void OnEnable() override;
    void OnDisable() override;

  private:
    void EvaluateStatus();
    bool IsOwned() const;

    Base::CaseItemBase* _currentItem = nullptr;
    engine::Ref<BlueCaseController> _caseController;
    std::uint64_t growTween_ = 0;
};

}  // namespace Orvanth::CaseOpeningToolkit::Demo
