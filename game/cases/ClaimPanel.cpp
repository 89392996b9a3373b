/*
 * Shows one won skin and settles it as a claim or a sale, depending on whether the save record
 * already lists its id. Setup has to come before OpenClaimPanel, because activating the panel
 * leads to OnEnable, which picks the buttons from the stored item. Both outcomes change the
 * record, tell the case controller if there is one, and deactivate the panel, where OnDisable
 * stops the grow tween.
 */
#include "game/cases/ClaimPanel.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/cases/BlueCaseController.h"
#include "game/cases/CaseItemBase.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"

namespace Orvanth::CaseOpeningToolkit::Demo {

namespace {

void Show(engine::Component* c, bool shown) {
    if (c) c->gameObject().SetActive(shown);
}

}  // namespace

void ClaimPanel::Setup(Base::CaseItemBase* item, BlueCaseController* caseController) {
    // The item is kept as a plain pointer, so it must stay alive while the panel can use it; the
    // controller sits in a Ref and is checked before each use.
    _currentItem = item;
    _caseController.Reset(caseController);
    if (itemNameText) itemNameText->text = item ? item->itemName : std::string();
    if (sellButtonText && item)
        sellButtonText->text = "SELL FOR " + std::to_string(item->itemValue);
    if (engine::Image* icon = iconImage.Get()) {
        icon->sprite = item ? item->itemIcon.texture : nullptr;
        icon->color = item ? item->itemIcon.color : glm::vec4(1.0f);
    }
}

void ClaimPanel::OpenClaimPanel() {
    // Zero scale comes before activation, so the panel does not flash at its old size before the
    // tween's first step.
    transform().SetLocalScale(glm::vec3(0.0f));
    gameObject().SetActive(true);
    // Opening again during the half-second growth replaces the running tween; otherwise two tweens
    // would write the same scale.
    if (growTween_ != 0) engine::Tweens::Cancel(growTween_);
    engine::Ref<engine::GameObject> panel(&gameObject());
    growTween_ = engine::Tweens::Value(glm::vec3(0.0f), glm::vec3(1.0f), 0.5f,
                                       [panel](glm::vec3 scale) {
                                           if (panel) panel->transform().SetLocalScale(scale);
                                       })
                     .SetEase(engine::Ease::OutBack)
                     .SetRealTime()  // grows in over a frozen world too (the end-of-race panel)
                     .id();
}

bool ClaimPanel::IsOwned() const {
    PersistentData* data = GameManager::CurrentData();
    // Without a record, an item or a bought list the skin counts as not owned, so the claim button
    // is the one shown.
    if (!data || !_currentItem || !data->liveSaveData.boughtItems) return false;
    return data->liveSaveData.boughtItems->Contains(_currentItem->itemId);
}

void ClaimPanel::EvaluateStatus() {
    Show(claimButton.Get(), false);
    Show(sellButton.Get(), false);
    const bool owned = IsOwned();
    Show(claimButton.Get(), !owned);
    Show(sellButton.Get(), owned);
    Show(extraText.Get(), owned);
}

void ClaimPanel::ClaimItem() {
    PersistentData* data = GameManager::CurrentData();
    // A skin owned already is sold, never claimed twice.
    if (data && _currentItem && !IsOwned()) {
        // The list is optional, so it is created empty before the first skin goes in.
        if (!data->liveSaveData.boughtItems) data->liveSaveData.boughtItems.emplace();
        data->liveSaveData.boughtItems->Add(_currentItem->itemId);
    }
    if (BlueCaseController* controller = _caseController.Get()) controller->OnItemSettled();
    gameObject().SetActive(false);
}

// Does not check ownership itself and leaves the bought list as it is: with 100 coins and an
// itemValue of 40 the balance becomes 140.
void ClaimPanel::SellItem() {
    PersistentData* data = GameManager::CurrentData();
    if (data && _currentItem)
        data->SetPlayerCoins(data->PlayerCoins() + static_cast<float>(_currentItem->itemValue));
    if (BlueCaseController* controller = _caseController.Get()) {
        controller->OnItemSettled();
        controller->EvaluateCaseAvailability();
    }
    gameObject().SetActive(false);
}

void ClaimPanel::ClaimOrSell() {
    if (IsOwned())
        SellItem();
    else
        ClaimItem();
}

void ClaimPanel::OnEnable() {
    EvaluateStatus();
}

void ClaimPanel::OnDisable() {
    if (growTween_ != 0) engine::Tweens::Cancel(growTween_);
    // Zero means no tween, so a later opening does not try to cancel this one.
    growTween_ = 0;
    // Hidden for good: it shows again only through OpenClaimPanel, not with its parent.
    gameObject().SetActive(false);
}

}  // namespace Orvanth::CaseOpeningToolkit::Demo
