/*
 * Counts each request, then posts the scripted error to the main loop. CanRequestAds instead
 * returns its answer directly.
 */
#include "engine/services/ScriptedConsent.h"

namespace engine {

void ScriptedConsent::Answer(const Done& done, std::optional<FormError> error) {
    // The error is copied at the call, so changing the script afterwards affects only later
    // requests.
    post_([done, error] {
        if (done) done(error);
    });
}

void ScriptedConsent::RequestConsentInfoUpdate(Done done) {
    ++updateCalls;
    Answer(done, updateError);
}

void ScriptedConsent::LoadAndShowConsentFormIfRequired(Done dismissed) {
    ++formCalls;
    Answer(dismissed, formError);
}

bool ScriptedConsent::CanRequestAds() const {
    ++canRequestAdsCalls;
    return canRequestAds;
}

void ScriptedConsent::ShowPrivacyOptionsForm(Done done) {
    ++privacyFormCalls;
    Answer(done, privacyFormError);
}

}  // namespace engine
