#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

// Why a consent step failed.
struct FormError {
    int code = 0;
    std::string message;
};

// Whether the player must be offered a way to change their privacy choices.
enum class PrivacyOptionsRequirementStatus { Unknown, NotRequired, Required };

// "Unknown", "NotRequired", "Required".
const char* ToString(PrivacyOptionsRequirementStatus status);

// The player's advertising consent: whether adverts may be requested and personalised.
//
// Every completion runs on the main loop, never inside the call that asked for it.
class ConsentService {
  public:
    // Nothing on success.
    using Done = std::function<void(std::optional<FormError>)>;

    virtual ~ConsentService() = default;

    // Brings the consent information up to date (default request parameters).
    virtual void RequestConsentInfoUpdate(Done done) = 0;
    // Asks the player when an answer is needed; `dismissed` follows once the form is gone, or
    // at once (on the main loop) when no form was needed.
    virtual void LoadAndShowConsentFormIfRequired(Done dismissed) = 0;
    // Whether adverts may be requested now.
    virtual bool CanRequestAds() const = 0;
    // Whether the game must show a privacy-options button.
    virtual PrivacyOptionsRequirementStatus GetPrivacyOptionsRequirementStatus() const = 0;
    // Lets the player change their answer.
    virtual void ShowPrivacyOptionsForm(Done done) = 0;
};

// The consent service of this run; the program sets it at start, tests set their own. Empty
// until set.
void SetConsentService(std::shared_ptr<ConsentService> service);
ConsentService* GetConsentService();

}  // namespace engine
