/*
 * Mirrors the advert network's state in the panel and passes the player's close back to it.
 * OnFrame first moves the network on and then calls Refresh, so the countdown drawn is the current
 * one. The component keeps no advert state of its own.
 */
#include "game/ads/DesktopAdvertPanel.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/services/DesktopAdverts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

void DesktopAdvertPanel::OnEnable() {
    if (skipButton) skipButton->onClick.Add(this, [this] { CloseAdvert(); });
    if (closeButton) closeButton->onClick.Add(this, [this] { CloseAdvert(); });
    Refresh();
}

// Handlers are added under this as their key, and removing them here keeps a later OnEnable from
// adding them twice.
void DesktopAdvertPanel::OnDisable() {
    if (skipButton) skipButton->onClick.Remove(this);
    if (closeButton) closeButton->onClick.Remove(this);
}

void DesktopAdvertPanel::OnFrame() {
    if (network) network->Update();
    Refresh();
}

void DesktopAdvertPanel::CloseAdvert() {
    if (network) network->Close();
    Refresh();
}

void DesktopAdvertPanel::Refresh() {
    const auto screen = network ? network->Showing() : std::nullopt;
    if (panel && panel->activeSelf() != screen.has_value()) panel->SetActive(screen.has_value());
    if (!screen) return;
    if (countdown_txt) {
        // Rounded up, so 4.2 seconds left reads 5 and the count does not show 0 while part of a
        // second remains.
        countdown_txt->text =
            screen->rewardEarned
                ? std::string("REWARD EARNED!")
                : fmt::format("REWARD IN {}", static_cast<int>(std::ceil(screen->secondsLeft)));
    }
    if (placement_txt) {
        std::string line = "Draw a stroke, race on the legs it becomes.";
        if (!screen->keywords.empty()) {
            line += "\nPicked for you:";
            for (const std::string& k : screen->keywords)
                line += " " + k;
        }
        placement_txt->text = line;
    }
    // Skip must be active exactly when the reward is not earned, so equal values mean it is in the
    // wrong state. The close button below is the reverse.
    if (skipButton && skipButton->gameObject().activeSelf() == screen->rewardEarned)
        skipButton->gameObject().SetActive(!screen->rewardEarned);
    if (closeButton && closeButton->gameObject().activeSelf() != screen->rewardEarned)
        closeButton->gameObject().SetActive(screen->rewardEarned);
}
