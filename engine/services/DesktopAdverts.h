#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/services/Adverts.h"
#include "engine/services/GameServices.h"

namespace engine {

// Which loads of the desktop network fail, so that the game's retries can be seen at work.
// Written as text (the environment variable INKSTRIDE_AD_FAILURES):
//   "" or "none"  every load succeeds
//   "N"           the first N loads of the run fail, later ones succeed
//   "always"      every load fails
//   "keywords"    every load that carries keywords fails, loads without keywords succeed
struct DesktopAdFailures {
    enum class Mode { None, First, Always, WithKeywords };
    Mode mode = Mode::None;
    int count = 0;

    // Nothing when the text is none of the forms above.
    static std::optional<DesktopAdFailures> Parse(std::string_view text);
    // From INKSTRIDE_AD_FAILURES; a value that does not parse is reported as a warning and
    // means none.
    static DesktopAdFailures FromEnvironment();
    // Whether load number `loadIndex` (0 for the run's first) fails.
    bool Fails(int loadIndex, bool withKeywords) const;
};

// The desktop has no advert network, so its rewarded adverts are the game's own: a full-screen
// panel over the game with a countdown, after which the reward is earned and the player may
// close it. Closing it before the countdown ends earns nothing. Showing an advert pauses the
// app and closing it resumes the app, as a network's full-screen advert does on a phone.
//
// Loads and the start take a moment of real time and can be made to fail (DesktopAdFailures).
// Time moves in Update, which the game calls once a frame on the main loop; completions are
// posted to the main loop. The game draws the panel from Showing() and calls Close when the
// player closes it.
class DesktopAdverts final : public AdvertService {
  public:
    struct Options {
        // Delivers completions to the main loop. Required.
        MainLoopPost post;
        // Pauses (true) and resumes (false) the app. Required.
        std::function<void(bool)> setAppPaused;
        // Real seconds from any fixed start; empty: the steady clock.
        std::function<double()> clock;
        double initializeSeconds = 0.3;
        double loadSeconds = 1.5;
        // How long the player watches before the reward is earned.
        double rewardSeconds = 5.0;
        // Empty: from the environment.
        std::optional<DesktopAdFailures> failures;
        // Whether the player allowed personalised adverts; only those use the request's
        // keywords. Empty: allowed.
        std::function<bool()> personalised;
    };

    // What the panel shows while an advert is on the screen.
    struct Screen {
        std::string unitId;
        // The request's keywords the advert was picked by; none for general adverts.
        std::set<std::string> keywords;
        double secondsLeft = 0.0;  // until the reward; 0 once earned
        bool rewardEarned = false;
    };

    explicit DesktopAdverts(Options options);
    ~DesktopAdverts() override;

    // Moves time on: finishes due loads and the start, and earns the reward of the advert on
    // the screen when its countdown is over.
    void Update();
    // The advert on the screen, if any.
    std::optional<Screen> Showing() const;
    // The player closes the advert on the screen.
    void Close();
    // The game's window was minimised or hidden (false), or shows again (true). Meanwhile the
    // advert network's time stands still, as a phone's advert stops while its app is in the
    // background: a countdown does not run on, and no reward is earned, out of sight.
    void SetAppVisible(bool visible);

    const DesktopAdFailures& failures() const;
    int loadsStarted() const;

    // --- AdvertService ---
    void Initialize(InitializeDone done) override;
    void LoadRewardedAd(const std::string& unitId, const AdRequest& request,
                        LoadDone done) override;

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace engine
