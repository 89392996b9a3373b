/*
 * Shows the case screen and keeps its balance text in step with the player's coins. While enabled
 * it listens to the coin event under its own pointer as key, and it drops that listener when
 * disabled.
 */
#include "game/cases/CaseOpeningScreenUI.h"

#include <fmt/format.h>

#include "engine/ui/Text.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"

namespace Orvanth::CaseOpeningToolkit::Demo::UI {

std::string BalanceText(float balance) {
    // Formatting the float itself gives the shortest text that reads back the same, so 0.1 shows
    // as 0.1.
    return fmt::format("{}", balance);
}

void CaseOpeningScreenUI::OpenThis() {
    gameObject().SetActive(true);
}

void CaseOpeningScreenUI::CloseThis() {
    if (caseSelectionPanel && caseSelectionPanel->activeSelf()) {
        gameObject().SetActive(false);
        return;
    }
    if (coinOpenPanel) coinOpenPanel->SetActive(false);
    if (blueCaseOpenPanel) blueCaseOpenPanel->SetActive(false);
    if (caseSelectionPanel) caseSelectionPanel->SetActive(true);
}

void CaseOpeningScreenUI::OnEnable() {
    UIScreen::OnEnable();
    if (PersistentData* data = GameManager::CurrentData()) {
        data->OnPlayerCoinsUpdated.Add(this, [this](float coins) { PlayerCoinsUpdated(coins); });
        // The event reports only later changes, so the present balance is read once here.
        if (balanceText) balanceText->text = BalanceText(data->liveSaveData.playerCoins);
    }
}

void CaseOpeningScreenUI::OnDisable() {
    UIScreen::OnDisable();
    if (PersistentData* data = GameManager::CurrentData()) data->OnPlayerCoinsUpdated.Remove(this);
}

void CaseOpeningScreenUI::PlayerCoinsUpdated(float newBalance) {
    if (balanceText) balanceText->text = BalanceText(newBalance);
}

}  // namespace Orvanth::CaseOpeningToolkit::Demo::UI
