/*
 * Keeps the balance text and the upgrade cards in step with the save record. While the screen is
 * enabled it listens for coin changes, and each one rewrites the balance and sets up the cards
 * again; opening takes the same path through UpdateUI.
 */
#include "game/shop/ModsUI.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"
#include "game/shop/ModCardBase.h"

void ModsUI::OpenThis() {
    UIScreen::OpenThis();
    UpdateUI();
}

void ModsUI::CloseThis() {
    if (PersistentData* data = GameManager::CurrentData()) data->SaveFile();
    UIScreen::CloseThis();
}

void ModsUI::OnEnable() {
    UIScreen::OnEnable();
    if (PersistentData* data = GameManager::CurrentData())
        data->OnPlayerCoinsUpdated.Add(this, [this](float v) { PlayerCoinsUpdated(v); });
}

void ModsUI::OnDisable() {
    UIScreen::OnDisable();
    // Keyed by this, as in OnEnable.
    if (PersistentData* data = GameManager::CurrentData()) data->OnPlayerCoinsUpdated.Remove(this);
}

// PlayerCoinsUpdated sets up the cards itself, so they are refreshed once on either branch.
void ModsUI::UpdateUI() {
    // The balance, then every card.
    if (const PersistentData* data = GameManager::CurrentData())
        PlayerCoinsUpdated(data->liveSaveData.playerCoins);
    else
        SetupCards();
}

void ModsUI::SetupCards() {
    for (const auto& card : cards)
        if (card) card->Setup();
}

void ModsUI::PlayerCoinsUpdated(float newBalance) {
    if (balanceText) {
        balanceText->text = fmt::format("{}", newBalance);
        balanceText->SetAllDirty();
    }
    // Every card's price colour and button follow the balance, not only the card just bought.
    SetupCards();
}
