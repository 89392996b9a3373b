/*
 * Keeps the player's answer about personalised adverts in a JSON file and tracks which dialog is
 * open. At most one dialog is open at a time; its completion waits in pending_ until Answer or
 * Dismiss reaches Finish, which posts it. Requests that open no dialog have their completion
 * posted straight away.
 */
#include "engine/services/DesktopConsent.h"

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/DataFolderLock.h"

namespace engine {

namespace {
constexpr std::size_t kMaxConsentFileBytes = 64 * 1024;
}

DesktopConsent::DesktopConsent(Options options)
    : file_(std::move(options.file)), post_(std::move(options.post)) {
    if (file_.empty()) file_ = DataFolder() / "consent.json";
}

void DesktopConsent::ReadAnswer() {
    // Set whatever the outcome, so the dialog methods do not read a missing or damaged file again.
    read_ = true;
    answer_.reset();
    FileReadResult read = ReadWholeFile(file_, kMaxConsentFileBytes);
    // Normal before the first answer, so there is no warning and nothing to move aside.
    if (read.status == FileReadStatus::Missing) return;
    std::string problem;
    if (read.status != FileReadStatus::Ok) {
        problem = read.error;
    } else {
        nlohmann::json doc = nlohmann::json::parse(read.bytes.begin(), read.bytes.end(), nullptr,
                                                   /*allow_exceptions=*/false);
        auto it = doc.is_object() ? doc.find("personalisedAds") : doc.end();
        // The type check matters: get<bool> throws on another type, so {"personalisedAds": "yes"}
        // counts as holding no answer.
        if (doc.is_object() && it != doc.end() && it->is_boolean()) {
            answer_ = ConsentAnswer{it->get<bool>()};
            return;
        }
        problem = doc.is_discarded() ? "it is not JSON" : "it holds no answer";
    }
    std::string moveError;
    auto aside = MoveFileAside(file_, "unreadable", &moveError);
    Log::WarningF("consent: cannot use {} ({}); asking the player again{}", file_.string(), problem,
                  aside ? ", the file is now " + aside->string() : ": " + moveError);
}

void DesktopConsent::RequestConsentInfoUpdate(Done done) {
    // Reads the file on each call. The completion gets no error even if that fails; the problem is
    // logged and answer_ stays empty.
    ReadAnswer();
    post_([done = std::move(done)] {
        if (done) done(std::nullopt);
    });
}

void DesktopConsent::LoadAndShowConsentFormIfRequired(Done dismissed) {
    if (!read_) ReadAnswer();
    if (answer_ || dialog_ != Dialog::None) {
        // Already answered, or the question is on the screen already.
        post_([dismissed = std::move(dismissed)] {
            if (dismissed) dismissed(std::nullopt);
        });
        return;
    }
    dialog_ = Dialog::Consent;
    pending_ = std::move(dismissed);
}

void DesktopConsent::ShowPrivacyOptionsForm(Done done) {
    if (!read_) ReadAnswer();
    // Unlike the first-start question, a request made while a dialog is open is reported as an
    // error, and the open dialog keeps its own completion.
    if (dialog_ != Dialog::None) {
        post_([done = std::move(done)] {
            if (done) done(FormError{1, "the consent dialog is already open"});
        });
        return;
    }
    dialog_ = Dialog::PrivacyOptions;
    pending_ = std::move(done);
}

void DesktopConsent::Answer(bool personalisedAds) {
    if (dialog_ == Dialog::None) return;
    // Set before storing, so CanRequestAds holds even when the write fails.
    answer_ = ConsentAnswer{personalisedAds};
    // A copy of the game that does not own the data folder keeps the answer for this run only.
    if (!MayWriteDataFolder()) {
        Finish();
        return;
    }
    const nlohmann::json doc = {{"personalisedAds", personalisedAds}};
    std::string error;
    if (!WriteFileAtomically(file_, doc.dump(2) + "\n", &error))
        Log::WarningF("consent: cannot store the answer in {}: {}; it holds for this run only",
                      file_.string(), error);
    Finish();
}

void DesktopConsent::Dismiss() {
    if (dialog_ != Dialog::PrivacyOptions) return;
    Finish();
}

void DesktopConsent::Finish() {
    // Closed before the completion is posted, so that completion can open a dialog again. The
    // exchange leaves pending_ empty, so each completion is posted once.
    dialog_ = Dialog::None;
    post_([done = std::exchange(pending_, nullptr)] {
        if (done) done(std::nullopt);
    });
}

}  // namespace engine
