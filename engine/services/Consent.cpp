/*
 * Holds the run's one consent service behind a setter and a getter, and turns the privacy status
 * into text.
 */
#include "engine/services/Consent.h"

namespace engine {

namespace {
std::shared_ptr<ConsentService>& CurrentConsentService() {
    static std::shared_ptr<ConsentService> service;
    return service;
}
}  // namespace

const char* ToString(PrivacyOptionsRequirementStatus status) {
    switch (status) {
        case PrivacyOptionsRequirementStatus::Unknown:
            return "Unknown";
        case PrivacyOptionsRequirementStatus::NotRequired:
            return "NotRequired";
        case PrivacyOptionsRequirementStatus::Required:
            return "Required";
    }
    // A value outside the enumerators reads as Unknown.
    return "Unknown";
}

void SetConsentService(std::shared_ptr<ConsentService> service) {
    CurrentConsentService() = std::move(service);
}

// Null until a service is set; the pointer does not own it, so it must not outlive a replacement.
ConsentService* GetConsentService() {
    return CurrentConsentService().get();
}

}  // namespace engine
