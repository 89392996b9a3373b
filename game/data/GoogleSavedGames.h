#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/platform/Image.h"
#include "engine/services/GameServices.h"
#include "engine/time/Routine.h"
#include "game/data/GameData.h"

// The player's game-services account: signs in (silently on the first frame, interactively on
// request), tells the game every sign-in result, and reads and writes the save record's bytes in
// a named cloud slot with a description, the play time and a screenshot as its cover. It knows
// nothing of the record's contents.
class GoogleSavedGames : public engine::Component {
  public:
    static constexpr const char* DEBUG_PREFIX = "@Google Save Games:";

    // Result of the latest sign-in attempt; Success means signed in. Holds the scene's value
    // until the first result.
    engine::SignInStatus signInStatus = engine::SignInStatus::Canceled;
    // Raised after every sign-in result, success or not.
    engine::Event<> OnSignInStatusChanged;
    // Text of the toast being posted.
    std::string toastString;
    // The game services; the platform's own when the scene sets none.
    std::shared_ptr<engine::GameServices> gameServices;

    // Receives a cloud read: the status and, only when it is Success, the bytes.
    using GameDataLoaded = std::function<void(engine::SavedGameRequestStatus,
                                              std::optional<std::vector<std::uint8_t>>)>;

    void OnFirstFrame() override;

    // Interactive sign-in (the settings screen's sign-in button); the result goes the same way as
    // the silent one's.
    void ManualAuthenticate();
    // Reads the slot `name`; `completion` runs on the main loop.
    void GetGameDataFromGoogleServers(const std::string& name, GameDataLoaded completion);
    // Writes `data` to the slot `name` with the play time; nothing is reported back.
    void SaveGameDataToGoogleServers(const std::string& name, std::vector<std::uint8_t> data,
                                     TimeSpan playTime);
    // Keeps `data`, cloud bytes the game cannot use, in a slot of their own named
    // "<name>.unreadable-<YYYYmmdd-HHMMSS>", where no save of the game overwrites them; returns
    // that slot's name. Nothing is reported back.
    std::string KeepUnreadableCopy(const std::string& name, std::vector<std::uint8_t> data);
    // Shows a short toast with the text where the platform has toasts (the phone); does nothing
    // elsewhere.
    void MyShowToastMethod(const std::string& text);

    // The screenshot taken at the previous cloud save, the next save's cover.
    const std::optional<engine::RgbaImage>& savedImage() const { return _savedImage; }

  private:
    engine::GameServices& Services();
    void ProcessAuthentication(engine::SignInStatus status);
    void OpenSaveFile(const std::string& name, engine::GameServices::OpenDone completion);
    void LoadGameData(const engine::SavedGameMetadata& game, GameDataLoaded completion);
    void SaveGameData(const engine::SavedGameMetadata& game, std::vector<std::uint8_t> data,
                      TimeSpan playTime);
    std::optional<engine::RgbaImage> GetScreenshot();
    engine::Routine CO_ScreenShot();
    static void OnSavedGameWritten(engine::SavedGameRequestStatus status,
                                   const engine::SavedGameMetadata& game);
    void showToastOnUiThread(const std::string& text);

    std::optional<engine::RgbaImage> _savedImage;
    engine::WaitForEndOfFrame frameEnd;
};

// The current local date and time in the user's usual text form, as cloud save descriptions
// carry it.
std::string LocalDateTimeText();
