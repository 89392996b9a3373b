/*
 * Asks the consent service at each enable whether privacy options are required, shows or hides the
 * button accordingly, and opens the form on a press.
 */
#include "game/ads/UIConsentController.h"

#include "engine/core/Log.h"
#include "engine/services/Consent.h"
#include "game/ads/TavlinAdManager.h"

void UIConsentController::OnEnable() {
    engine::ConsentService* consent = engine::GetConsentService();
    // A missing consent service counts as not required, so the button is hidden.
    const bool required =
        consent != nullptr && consent->GetPrivacyOptionsRequirementStatus() ==
                                  engine::PrivacyOptionsRequirementStatus::Required;
    if (signInButton) signInButton->SetActive(required);
}

void UIConsentController::OnPrivacyButton() {
    engine::ConsentService* consent = engine::GetConsentService();
    if (consent == nullptr) return;
    // Captures nothing, so the callback does not depend on this component outliving the form.
    consent->ShowPrivacyOptionsForm([](std::optional<engine::FormError> error) {
        if (error)
            engine::Log::ErrorF("{} Error showing privacy options form with error: {}",
                                TavlinAdManager::DEBUG_PREFIX, error->message);
    });
}
