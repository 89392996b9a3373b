#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/services/Consent.h"
#include "engine/services/GameServices.h"

namespace engine {

// The player's answer to the advertising question.
struct ConsentAnswer {
    bool personalisedAds = false;
};

// Consent for the desktop. The game asks the player in its own dialog whether adverts may be
// personalised; the answer is kept in a file (by default "consent.json" in the data folder:
// {"personalisedAds": true}). Adverts may be requested once an answer exists, whatever it is.
// The privacy options are always required, so the game always offers the privacy button,
// which opens the same dialog again.
//
// The dialog itself is drawn by the game: while DialogOpen() is true it shows the question and
// hands the player's choice to Answer (or Dismiss, when the player closes a privacy-options
// dialog without choosing). A damaged answer file counts as no answer: it is moved aside with a
// warning and the player is asked again. A file that cannot be written keeps the answer for
// this run, with a warning.
class DesktopConsent final : public ConsentService {
  public:
    struct Options {
        // An empty path means the data folder's "consent.json".
        std::filesystem::path file;
        // Delivers completions to the main loop. Required.
        MainLoopPost post;
    };

    explicit DesktopConsent(Options options);

    const std::filesystem::path& File() const { return file_; }
    // The stored answer, once the consent information has been read.
    const std::optional<ConsentAnswer>& answer() const { return answer_; }

    // --- the dialog ---
    enum class Dialog { None, Consent, PrivacyOptions };
    bool DialogOpen() const { return dialog_ != Dialog::None; }
    Dialog dialog() const { return dialog_; }
    // The player chose; stores the answer and closes the dialog.
    void Answer(bool personalisedAds);
    // The player closed the privacy-options dialog without choosing; the answer stays. The
    // first-start question cannot be dismissed (adverts need an answer), so this does nothing
    // there.
    void Dismiss();

    // --- ConsentService ---
    void RequestConsentInfoUpdate(Done done) override;
    void LoadAndShowConsentFormIfRequired(Done dismissed) override;
    bool CanRequestAds() const override { return answer_.has_value(); }
    PrivacyOptionsRequirementStatus GetPrivacyOptionsRequirementStatus() const override {
        return PrivacyOptionsRequirementStatus::Required;
    }
    void ShowPrivacyOptionsForm(Done done) override;

  private:
    void ReadAnswer();
    void Finish();

    std::filesystem::path file_;
    MainLoopPost post_;
    std::optional<ConsentAnswer> answer_;
    bool read_ = false;
    Dialog dialog_ = Dialog::None;
    Done pending_;
};

}  // namespace engine
