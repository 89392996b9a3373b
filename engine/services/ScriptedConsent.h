#pragma once

#include <optional>

#include "engine/services/Consent.h"
#include "engine/services/GameServices.h"

namespace engine {

// A consent service that answers as a test scripts it: errors of the update, of the form and of
// the privacy-options form, a refusal (adverts may not be requested), and the privacy-options
// requirement. Every call is counted.
class ScriptedConsent final : public ConsentService {
  public:
    explicit ScriptedConsent(MainLoopPost post) : post_(std::move(post)) {}

    // --- the script ---
    std::optional<FormError> updateError;
    std::optional<FormError> formError;
    std::optional<FormError> privacyFormError;
    bool canRequestAds = true;
    PrivacyOptionsRequirementStatus privacyStatus = PrivacyOptionsRequirementStatus::Required;

    // --- what the game asked ---
    int updateCalls = 0;
    int formCalls = 0;
    mutable int canRequestAdsCalls = 0;
    int privacyFormCalls = 0;

    // --- ConsentService ---
    void RequestConsentInfoUpdate(Done done) override;
    void LoadAndShowConsentFormIfRequired(Done dismissed) override;
    bool CanRequestAds() const override;
    PrivacyOptionsRequirementStatus GetPrivacyOptionsRequirementStatus() const override {
        return privacyStatus;
    }
    void ShowPrivacyOptionsForm(Done done) override;

  private:
    void Answer(const Done& done, std::optional<FormError> error);

    MainLoopPost post_;
};

}  // namespace engine
