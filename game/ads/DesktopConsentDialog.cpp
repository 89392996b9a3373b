/*
 * Shows the consent service's open question and sends the player's choice back to it. The service
 * holds the state, and Refresh copies it to the elements after each button press and once a frame.
 * That polling also picks up changes made elsewhere, such as a dismissal by the back key.
 */
#include "game/ads/DesktopConsentDialog.h"

#include "engine/services/DesktopConsent.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

void DesktopConsentDialog::OnEnable() {
    if (personalisedButton)
        personalisedButton->onClick.Add(this, [this] {
            if (consent) consent->Answer(true);
            Refresh();
        });
    if (generalButton)
        generalButton->onClick.Add(this, [this] {
            if (consent) consent->Answer(false);
            Refresh();
        });
    if (closeButton)
        closeButton->onClick.Add(this, [this] {
            if (consent) consent->Dismiss();
            Refresh();
        });
    Refresh();
}

void DesktopConsentDialog::OnDisable() {
    if (personalisedButton) personalisedButton->onClick.Remove(this);
    if (generalButton) generalButton->onClick.Remove(this);
    if (closeButton) closeButton->onClick.Remove(this);
}

void DesktopConsentDialog::OnFrame() {
    Refresh();
}

void DesktopConsentDialog::Refresh() {
    const bool open = consent && consent->DialogOpen();
    if (dialog && dialog->activeSelf() != open) dialog->SetActive(open);
    if (!open) return;
    // The same dialog serves both questions; the close button appears just for the privacy
    // options, where leaving without a new answer is allowed.
    const bool privacy = consent->dialog() == engine::DesktopConsent::Dialog::PrivacyOptions;
    if (closeButton && closeButton->gameObject().activeSelf() != privacy)
        closeButton->gameObject().SetActive(privacy);
    if (current_txt) {
        const auto& answer = consent->answer();
        // The answer is optional: before one has been given, the line is left blank.
        current_txt->text = !answer ? std::string()
                            : answer->personalisedAds
                                ? std::string("You chose personalised adverts.")
                                : std::string("You chose general adverts.");
    }
}
