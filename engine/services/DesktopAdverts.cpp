/*
 * Simulates a rewarded-advert network with timers. Initialize and LoadRewardedAd only queue an
 * entry with a due time; Update takes the due entries out of the queues and posts their
 * completions to the main loop. Show records an advert in the shared State, Update marks its
 * reward as earned after the countdown, and Close takes it off the screen and posts the closed
 * event. Adverts hold State weakly, so one that outlives the network can no longer be shown. Due
 * times and the countdown are measured with State::Now, which stands still while the window is
 * hidden.
 */
#include "engine/services/DesktopAdverts.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

std::optional<DesktopAdFailures> DesktopAdFailures::Parse(std::string_view text) {
    DesktopAdFailures f;
    if (text.empty() || text == "none") return f;
    if (text == "always") {
        f.mode = Mode::Always;
        return f;
    }
    if (text == "keywords") {
        f.mode = Mode::WithKeywords;
        return f;
    }
    int n = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text must be one count: "3x" stops before the end, "-1" is negative and
    // "99999999999" overflows int, so each gives nothing. "0" parses and becomes Mode::None.
    if (ec != std::errc() || ptr != text.data() + text.size() || n < 0) return std::nullopt;
    f.mode = n == 0 ? Mode::None : Mode::First;
    f.count = n;
    return f;
}

DesktopAdFailures DesktopAdFailures::FromEnvironment() {
    const char* text = std::getenv("INKSTRIDE_AD_FAILURES");
    if (text == nullptr) return {};
    if (auto f = Parse(text)) return *f;
    Log::WarningF(
        "INKSTRIDE_AD_FAILURES='{}' is not none, a count, 'always' or 'keywords'; adverts load "
        "normally",
        text);
    return {};
}

bool DesktopAdFailures::Fails(int loadIndex, bool withKeywords) const {
    switch (mode) {
        case Mode::None:
            return false;
        case Mode::First:
            // Indexes start at 0: with count 2, loads 0 and 1 fail and load 2 succeeds.
            return loadIndex < count;
        case Mode::Always:
            return true;
        case Mode::WithKeywords:
            return withKeywords;
    }
    return false;
}

namespace {

// Declared early because State holds a pointer to the advert while the advert's own methods need
// State complete.
class DesktopRewardedAd;

}  // namespace

struct DesktopAdverts::State {
    Options options;
    DesktopAdFailures failures;
    int loadsStarted = 0;

    struct PendingLoad {
        double due;
        std::string unitId;
        AdRequest request;
        LoadDone done;
        // Settled when the load is requested, so the order of requests decides which loads fail.
        bool fails;
    };
    std::vector<PendingLoad> loads;
    std::vector<std::pair<double, InitializeDone>> starts;

    // Set from Show until Close; it also keeps the advert alive if its owner lets go of it
    // meanwhile.
    std::shared_ptr<DesktopRewardedAd> showing;
    RewardedAd::EarnedReward earned;
    double shownAt = 0.0;
    bool rewardEarned = false;
    // Time the window spent minimised or hidden does not count.
    bool visible = true;
    // A raw clock reading, unlike shownAt and the due times, which are on the scale of Now().
    double hiddenSince = 0.0;
    double hiddenTotal = 0.0;

    // Clock time minus all hidden time. If the window is first hidden from clock 10 to 14, this
    // returns 10 throughout, and 14 - 4 = 10 on return, so time goes on without a jump.
    double Now() const {
        const double now = options.clock();
        return (visible ? now : hiddenSince) - hiddenTotal;
    }
};

namespace {

class DesktopRewardedAd final : public RewardedAd,
                                public std::enable_shared_from_this<DesktopRewardedAd> {
  public:
    DesktopRewardedAd(std::weak_ptr<DesktopAdverts::State> network, std::string unitId,
                      AdRequest request)
        : network_(std::move(network)), unitId_(std::move(unitId)), request_(std::move(request)) {}

    const std::string& unitId() const { return unitId_; }
    const AdRequest& request() const { return request_; }

    void Destroy() override { destroyed_ = true; }

    bool CanShowAd() const override {
        auto network = network_.lock();
        return network && !destroyed_ && !shown_ && !network->showing;
    }

    void Show(EarnedReward earned) override {
        auto network = network_.lock();
        if (!network) return;
        // Needs an advert owned by a shared_ptr, as Update creates it. The posted lambda below
        // holds this pointer, so the advert lives until its failure event has been raised.
        auto self = shared_from_this();
        if (!CanShowAd()) {
            // The network is known to exist here, so once destroyed and shown are ruled out, the
            // only reason left is another advert on the screen.
            const AdError error = destroyed_ ? AdError{2, "The advert was destroyed"}
                                  : shown_   ? AdError{3, "The advert was already shown"}
                                             : AdError{4, "Another advert is on the screen"};
            network->options.post(
                [self, error] { self->OnAdFullScreenContentFailed.Invoke(error); });
            return;
        }
        // Stays set for good, so an advert that was closed early cannot be shown a second time.
        shown_ = true;
        network->showing = self;
        network->earned = std::move(earned);
        network->shownAt = network->Now();
        network->rewardEarned = false;
        network->options.setAppPaused(true);
    }

  private:
    std::weak_ptr<DesktopAdverts::State> network_;
    std::string unitId_;
    AdRequest request_;
    bool destroyed_ = false;
    bool shown_ = false;
};

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

DesktopAdverts::DesktopAdverts(Options options) : state_(std::make_shared<State>()) {
    if (!options.clock) options.clock = SteadySeconds;
    if (!options.setAppPaused) options.setAppPaused = [](bool) {};
    // The failures must be settled before the next line moves the options away.
    state_->failures = options.failures ? *options.failures : DesktopAdFailures::FromEnvironment();
    state_->options = std::move(options);
}

DesktopAdverts::~DesktopAdverts() = default;

const DesktopAdFailures& DesktopAdverts::failures() const {
    return state_->failures;
}

int DesktopAdverts::loadsStarted() const {
    return state_->loadsStarted;
}

void DesktopAdverts::Initialize(InitializeDone done) {
    state_->starts.emplace_back(state_->Now() + state_->options.initializeSeconds, std::move(done));
}

void DesktopAdverts::LoadRewardedAd(const std::string& unitId, const AdRequest& request,
                                    LoadDone done) {
    const int index = state_->loadsStarted++;
    const bool fails = state_->failures.Fails(index, !request.keywords.empty());
    state_->loads.push_back(
        {state_->Now() + state_->options.loadSeconds, unitId, request, std::move(done), fails});
}

void DesktopAdverts::Update() {
    State& s = *state_;
    // Read once, so that both queues and the countdown are judged at the same instant.
    const double now = s.Now();
    const MainLoopPost& post = s.options.post;

    // Entries still waiting go to the front and due ones to the back, each group in its request
    // order, so completions are posted in the order they were asked for.
    auto startsDue = std::stable_partition(s.starts.begin(), s.starts.end(),
                                           [now](const auto& p) { return p.first > now; });
    for (auto it = startsDue; it != s.starts.end(); ++it)
        post([done = std::move(it->second)] {
            if (done) done();
        });
    s.starts.erase(startsDue, s.starts.end());

    auto loadsDue = std::stable_partition(
        s.loads.begin(), s.loads.end(), [now](const State::PendingLoad& l) { return l.due > now; });
    // The due loads move into their own list and leave the queue before any completion is posted.
    std::vector<State::PendingLoad> due(std::make_move_iterator(loadsDue),
                                        std::make_move_iterator(s.loads.end()));
    s.loads.erase(loadsDue, s.loads.end());
    for (State::PendingLoad& l : due) {
        if (l.fails) {
            AdError error{3, "No fill: no advert for " + l.unitId + " this time"};
            post([done = std::move(l.done), error] { done(nullptr, error); });
        } else {
            auto ad = std::make_shared<DesktopRewardedAd>(state_, l.unitId, l.request);
            post([done = std::move(l.done), ad] { done(ad, std::nullopt); });
        }
    }

    // Shown at 20 with rewardSeconds 5, the reward is earned in the first Update where now is at
    // least 25. The flag keeps later frames from earning it again.
    if (s.showing && !s.rewardEarned && now - s.shownAt >= s.options.rewardSeconds) {
        s.rewardEarned = true;
        // The exchange empties the stored callback, so it is posted at most once; an empty
        // callback still leaves the reward marked as earned.
        if (auto earned = std::exchange(s.earned, nullptr)) post([earned] { earned(AdReward{}); });
    }
}

std::optional<DesktopAdverts::Screen> DesktopAdverts::Showing() const {
    const State& s = *state_;
    if (!s.showing) return std::nullopt;
    Screen screen;
    screen.unitId = s.showing->unitId();
    if (!s.options.personalised || s.options.personalised())
        screen.keywords = s.showing->request().keywords;
    screen.rewardEarned = s.rewardEarned;
    // Clamped because the countdown can run out before the next Update sets rewardEarned.
    screen.secondsLeft =
        s.rewardEarned ? 0.0 : std::max(0.0, s.options.rewardSeconds - (s.Now() - s.shownAt));
    return screen;
}

void DesktopAdverts::SetAppVisible(bool visible) {
    State& s = *state_;
    // Repeats must be ignored: a second "hidden" would move hiddenSince forward and lose hidden
    // time, a second "visible" would add the same gap twice.
    if (visible == s.visible) return;
    const double now = s.options.clock();
    if (visible)
        s.hiddenTotal += now - s.hiddenSince;
    else
        s.hiddenSince = now;
    s.visible = visible;
}

void DesktopAdverts::Close() {
    State& s = *state_;
    if (!s.showing) return;
    // The screen is free from here on, so another advert can be shown even before the closed event
    // runs. The lambda keeps this advert alive until then.
    auto ad = std::exchange(s.showing, nullptr);
    s.earned = nullptr;  // closed early: the reward is not earned
    s.options.post([ad] { ad->OnAdFullScreenContentClosed.Invoke(); });
    s.options.setAppPaused(false);
}

}  // namespace engine
