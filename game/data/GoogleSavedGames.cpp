/*
 * Signs the player in to the platform's game services and moves the save record's bytes to and
 * from named cloud slots. Each cloud operation is a chain of callbacks: a slot is opened first,
 * and the metadata that the open returns is then used to read or commit. The callbacks that come
 * back to the component hold a Ref to it and test it first, since it may be gone when the answer
 * arrives. Regular saves also share one screenshot field, which each save reads and then has
 * refilled at the end of the frame.
 */
#include "game/data/GoogleSavedGames.h"

#include <algorithm>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/PngWrite.h"
#include "engine/platform/ScreenCapture.h"
#include "engine/platform/Toast.h"
#include "engine/services/PlatformGameServices.h"

namespace {
constexpr int kCoverWidth = 1024;
constexpr int kCoverHeight = 700;
}  // namespace

// imbue throws when the environment's locale is not installed. The stream then keeps the locale it
// had, so the function still returns a usable text.
std::string LocalDateTimeText() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::ostringstream text;
    try {
        text.imbue(std::locale(""));
    } catch (const std::runtime_error&) {
        // The environment names a locale this machine lacks; the classic form serves.
    }
    text << std::put_time(&local, "%x %X");
    return text.str();
}

// Creates the services on first use unless the scene has set some. Their callbacks are posted to
// the world, so they run on the main loop; the lambda captures the world, not this component, and
// so does not depend on the component's lifetime.
engine::GameServices& GoogleSavedGames::Services() {
    if (!gameServices) {
        engine::World* w = &world();
        gameServices = engine::CreatePlatformGameServices(
            [w](std::function<void()> work) { w->Post(std::move(work)); });
    }
    return *gameServices;
}

void GoogleSavedGames::OnFirstFrame() {
    engine::Ref<GoogleSavedGames> self(this);
    Services().Authenticate(engine::SignInMode::Silent, [self](engine::SignInStatus status) {
        if (GoogleSavedGames* g = self.Get()) g->ProcessAuthentication(status);
    });
}

void GoogleSavedGames::ManualAuthenticate() {
    engine::Ref<GoogleSavedGames> self(this);
    Services().Authenticate(engine::SignInMode::Interactive, [self](engine::SignInStatus status) {
        if (GoogleSavedGames* g = self.Get()) g->ProcessAuthentication(status);
    });
}

void GoogleSavedGames::ProcessAuthentication(engine::SignInStatus status) {
    // Stored before the event is raised, because listeners may start a load or save that reads
    // signInStatus to decide whether to use the cloud.
    signInStatus = status;
    if (status == engine::SignInStatus::Success && engine::ToastsSupported()) {
        showToastOnUiThread("Welcome back " + Services().GetUserDisplayName());
    }
    engine::Log::InfoF("{0} Sign in status: {1}", DEBUG_PREFIX, engine::ToString(status));
    OnSignInStatusChanged.Invoke();
}

// Every read and write starts here. Conflicting versions of a slot are settled by the longest play
// time, which is why SaveGameData has to commit playedTime along with the bytes.
void GoogleSavedGames::OpenSaveFile(const std::string& name,
                                    engine::GameServices::OpenDone completion) {
    Services().OpenWithAutomaticConflictResolution(
        name, engine::DataSource::ReadNetworkOnly,
        engine::ConflictResolutionStrategy::UseLongestPlaytime, std::move(completion));
}

void GoogleSavedGames::GetGameDataFromGoogleServers(const std::string& name,
                                                    GameDataLoaded completion) {
    engine::Ref<GoogleSavedGames> self(this);
    // The lambda is mutable so that the captured completion can be moved on to LoadGameData; in a
    // const lambda std::move would only copy it.
    OpenSaveFile(name, [self, completion = std::move(completion)](
                           engine::SavedGameRequestStatus status,
                           const engine::SavedGameMetadata& game) mutable {
        if (status != engine::SavedGameRequestStatus::Success) {
            if (completion) completion(status, std::nullopt);
            return;
        }
        GoogleSavedGames* g = self.Get();
        if (g == nullptr) return;
        g->LoadGameData(game, std::move(completion));
    });
}

// Bytes are passed on only with Success. A slot that holds nothing can still give Success with an
// empty vector, so callers test for emptiness as well, as PersistentData::LoadFile does.
void GoogleSavedGames::LoadGameData(const engine::SavedGameMetadata& game,
                                    GameDataLoaded completion) {
    Services().ReadBinaryData(
        game, [completion = std::move(completion)](engine::SavedGameRequestStatus status,
                                                   std::vector<std::uint8_t> data) {
            if (!completion) return;
            if (status == engine::SavedGameRequestStatus::Success) {
                completion(status, std::move(data));
            } else {
                completion(status, std::nullopt);
            }
        });
}

void GoogleSavedGames::SaveGameDataToGoogleServers(const std::string& name,
                                                   std::vector<std::uint8_t> data,
                                                   TimeSpan playTime) {
    engine::Ref<GoogleSavedGames> self(this);
    // The callback owns the bytes until the open answers, so the caller's buffer need not outlive
    // this call. If the open fails they are dropped and nothing is written.
    OpenSaveFile(name, [self, data = std::move(data), playTime](
                           engine::SavedGameRequestStatus status,
                           const engine::SavedGameMetadata& game) mutable {
        if (status != engine::SavedGameRequestStatus::Success) return;
        if (GoogleSavedGames* g = self.Get()) g->SaveGameData(game, std::move(data), playTime);
    });
}

void GoogleSavedGames::SaveGameData(const engine::SavedGameMetadata& game,
                                    std::vector<std::uint8_t> data, TimeSpan playTime) {
    // The screenshot is taken at the end of this frame and becomes the next save's cover.
    StartRoutine(CO_ScreenShot());

    engine::SavedGameMetadataUpdate update;
    update.playedTime = playTime;
    update.description = "Saved game at " + LocalDateTimeText();
    // Still the image from the previous save, because the routine started above waits for the end
    // of the frame. The first save of a run therefore has no cover, nor does one that follows a
    // failed capture.
    if (_savedImage) update.coverImagePng = engine::EncodePng(*_savedImage);
    Services().CommitUpdate(game, update, std::move(data), &GoogleSavedGames::OnSavedGameWritten);
}

// Returns the slot's name at once, before the open has answered, so the name does not prove that
// the copy was written. A failed open shows up only in the log.
std::string GoogleSavedGames::KeepUnreadableCopy(const std::string& name,
                                                 std::vector<std::uint8_t> data) {
    const std::string aside = engine::AsideName(name, "unreadable");
    engine::Ref<GoogleSavedGames> self(this);
    OpenSaveFile(aside, [self, aside, data = std::move(data)](
                            engine::SavedGameRequestStatus status,
                            const engine::SavedGameMetadata& game) mutable {
        GoogleSavedGames* g = self.Get();
        if (g == nullptr) return;
        if (status != engine::SavedGameRequestStatus::Success) {
            engine::Log::WarningF("{} cannot keep the unreadable cloud copy in {}: {}",
                                  DEBUG_PREFIX, aside, engine::ToString(status));
            return;
        }
        engine::SavedGameMetadataUpdate update;
        update.description = "Unreadable copy kept at " + LocalDateTimeText();
        g->Services().CommitUpdate(game, update, std::move(data),
                                   &GoogleSavedGames::OnSavedGameWritten);
    });
    return aside;
}

engine::Routine GoogleSavedGames::CO_ScreenShot() {
    co_await frameEnd;
    // A capture that yields nothing clears the earlier image instead of keeping it.
    _savedImage = GetScreenshot();
}

std::optional<engine::RgbaImage> GoogleSavedGames::GetScreenshot() {
    std::optional<engine::RgbaImage> screen = engine::CaptureScreen();
    if (!screen) return std::nullopt;  // no screen to read, as in a headless run

    engine::RgbaImage image(kCoverWidth, kCoverHeight);
    // The region starts at the screen's origin, the lower left corner, and is as wide as the
    // screen and (width / 1024) * 700 pixels high; it lands at the image's lower left corner.
    // Both images keep their rows top to bottom, so rows count from their last one here.
    const int regionHeight = (screen->width / kCoverWidth) * kCoverHeight;
    // Example: a 2400 x 1080 screen gives a factor of 2 and a region 1400 high, so 1024 columns
    // and min(1400, 1080, 700) = 700 rows are copied, unscaled. The division is in whole numbers:
    // a width below 1024 gives 0 and no rows are copied.
    const int columns = std::min(screen->width, kCoverWidth);
    const int rows = std::min({regionHeight, screen->height, kCoverHeight});
    for (int y = 0; y < rows; ++y) {
        // For y = 0 this is the screen's bottom row, which goes to image row 699; each further
        // step moves up one row in both. A pixel takes 4 bytes, hence columns * 4.
        const std::uint8_t* from = screen->Pixel(0, screen->height - 1 - y);
        std::copy(from, from + columns * 4, image.Pixel(0, kCoverHeight - 1 - y));
    }
    return image;
}

// Static, so a commit can finish after the component is gone without needing a Ref.
void GoogleSavedGames::OnSavedGameWritten(engine::SavedGameRequestStatus,
                                          const engine::SavedGameMetadata&) {
    // The outcome of a cloud write changes nothing in the game.
}

void GoogleSavedGames::MyShowToastMethod(const std::string& text) {
    if (engine::ToastsSupported()) showToastOnUiThread(text);
}

// Does not test for toast support itself; both callers do so before calling.
void GoogleSavedGames::showToastOnUiThread(const std::string& text) {
    // The platform makes and shows the toast on its UI thread with the text kept here.
    toastString = text;
    engine::ShowShortToast(toastString);
}
