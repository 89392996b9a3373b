#include "game/sound/SoundBoard.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"
#include "engine/ui/Selectable.h"
#include "game/ads/TavlinAdManager.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"
#include "game/sound/SoundBank.h"
#include "game/race/LevelManager.h"
#include "game/walker/DWalker.h"

namespace {

constexpr std::size_t kCueLimit = 4096;
// Legs touch the ground in bursts of contacts; one step sound per this many seconds at most.
constexpr double kStepGap = 0.07;
// Coins picked closer together than this climb a scale; a longer gap starts it again.
constexpr double kCoinRunGap = 1.0;
constexpr int kCoinRunSteps[] = {0, 2, 4, 5, 7, 9, 11, 12};
// The count into the balance: at most this many ticks in its one second.
constexpr int kCountTicks = 16;
constexpr float kMusicFadeIn = 1.0f;
constexpr float kMusicFadeOut = 0.6f;

float Semitones(float n) {
    return std::pow(2.0f, n / 12.0f);
}

PersistentData* Data() {
    GameManager* gm = GameManager::Instance;
    return gm ? gm->PersistentData.Get() : nullptr;
}

}  // namespace

engine::Mixer& SoundBoard::Mixer() {
    return mixer ? *mixer : engine::Audio::Shared();
}

bool SoundBoard::IsLive() const {
    // A duplicate manager's object (a second loading scene) goes at the end of its first frame.
    GameManager* gm = GameManager::Instance;
    return bank && gm && &gm->gameObject() == &gameObject();
}

void SoundBoard::OnCreate() {
    random_.seed(0x5eed);
    engine::Selectable::AnyClicked().Add(this, [this](const engine::Selectable&) {
        if (IsLive()) Play(SoundEffect::ButtonClick);
    });
}

void SoundBoard::OnDestroy() {
    engine::Selectable::AnyClicked().Remove(this);
    if (LevelManager* level = level_.Get()) {
        level->OnCountdown.Remove(this);
        level->OnRaceEnded.Remove(this);
        level->OnCoinPicked.Remove(this);
        level->OnCoinsCounted.Remove(this);
    }
    if (DWalker* walker = walker_.Get()) {
        walker->OnLegsMounted.Remove(this);
        walker->OnLegContact.Remove(this);
        walker->OnHardLanding.Remove(this);
    }
    if (TavlinAdManager* adverts = adverts_.Get()) adverts->OnRewardGranted.Remove(this);
    if (musicVoice_.valid()) Mixer().Stop(musicVoice_, 0.05f);
}

void SoundBoard::OnAppPause(bool paused) {
    // While the app is away (a full-screen advert on a phone) the game keeps quiet.
    Mixer().SetMasterVolume(paused ? 0.0f : 1.0f);
}

void SoundBoard::OnFrame() {
    if (!IsLive()) return;
    PersistentData* data = Data();
    const bool soundOn = !data || data->sound == 1;
    if (soundOn != soundOn_) {
        soundOn_ = soundOn;
        if (!soundOn_) Mixer().StopBus(engine::AudioBus::Effects, 0.05f);
    }
    GameManager* gm = GameManager::Instance;
    LevelManager* level = gm->Refs ? gm->Refs->LevelManager.Get() : nullptr;
    if (level != level_.Get()) FollowLevel(level);
    DWalker* walker = level ? level->player1.Get() : nullptr;
    if (walker != walker_.Get()) FollowWalker(walker);
    if (TavlinAdManager::Instance != adverts_.Get()) FollowAdverts(TavlinAdManager::Instance);
    UpdateMusic(data);
}

void SoundBoard::FollowLevel(LevelManager* level) {
    if (LevelManager* old = level_.Get()) {
        old->OnCountdown.Remove(this);
        old->OnRaceEnded.Remove(this);
        old->OnCoinPicked.Remove(this);
        old->OnCoinsCounted.Remove(this);
    }
    level_.Reset(level);
    coinRun_ = 0;
    lastCoin_ = -1.0;
    // A new level plays its own mood; the loading scene has none.
    const std::string mood = level ? bank->MoodOfLevel(world().activeSceneIndex()) : std::string();
    if (mood != mood_) {
        if (musicVoice_.valid()) Mixer().Stop(musicVoice_, kMusicFadeOut);
        musicVoice_ = {};
        mood_ = mood;
    }
    if (!level) return;
    level->OnCountdown.Add(this, [this](int n) {
        Play(n > 0 ? SoundEffect::CountdownTick : SoundEffect::CountdownGo);
    });
    level->OnRaceEnded.Add(this, [this](int placing) {
        Play(placing == 1 ? SoundEffect::WinSting : SoundEffect::LoseSting);
    });
    level->OnCoinPicked.Add(this, [this](int) { CoinPicked(); });
    level->OnCoinsCounted.Add(this,
                              [this](float from, float to) { StartRoutine(CountUp(from, to)); });
}

void SoundBoard::FollowWalker(DWalker* walker) {
    if (DWalker* old = walker_.Get()) {
        old->OnLegsMounted.Remove(this);
        old->OnLegContact.Remove(this);
        old->OnHardLanding.Remove(this);
    }
    walker_.Reset(walker);
    lastStep_ = -1.0;
    if (!walker) return;
    walker->OnLegsMounted.Add(this, [this] { Play(SoundEffect::LegSwap); });
    walker->OnLegContact.Add(this, [this] { LegContact(); });
    walker->OnHardLanding.Add(this, [this] { Play(SoundEffect::HardLanding); });
}

void SoundBoard::FollowAdverts(TavlinAdManager* adverts) {
    if (TavlinAdManager* old = adverts_.Get()) old->OnRewardGranted.Remove(this);
    adverts_.Reset(adverts);
    if (adverts) adverts->OnRewardGranted.Add(this, [this] { Play(SoundEffect::AdvertReward); });
}

void SoundBoard::UpdateMusic(PersistentData* data) {
    const bool wanted = !mood_.empty() && (!data || data->music == 1);
    if (!wanted) {
        if (musicVoice_.valid()) Mixer().Stop(musicVoice_, kMusicFadeOut);
        musicVoice_ = {};
        return;
    }
    if (musicVoice_.valid()) return;
    // Nothing hears the program's mixer without a device (a headless run, tests): the loop is
    // not worth making there.
    if (!mixer && !engine::Audio::HasDevice()) return;
    // The loop is made on a worker the first time; the music starts the frame it is ready.
    engine::ClipPtr clip = bank->Music(mood_);
    if (!clip) return;
    engine::PlayOptions o;
    o.volume = bank->recipes().musicVolume;
    o.loop = true;
    o.bus = engine::AudioBus::Music;
    o.fadeIn = kMusicFadeIn;
    musicVoice_ = Mixer().Play(clip, o);
    Record(SoundEffect{}, true, musicVoice_, o);
}

engine::VoiceId SoundBoard::Play(SoundEffect effect, float pitch, float volume) {
    if (!soundOn_ || !bank) return {};
    const SoundEffectRecipe& recipe = bank->Recipe(effect);
    if (recipe.pitchVariation > 0.0f) {
        std::uniform_real_distribution<float> spread(-recipe.pitchVariation, recipe.pitchVariation);
        pitch *= 1.0f + spread(random_);
    }
    engine::PlayOptions o;
    o.volume = recipe.volume * volume;
    o.pitch = pitch;
    o.ducksMusic = recipe.ducksMusic;
    const engine::VoiceId voice = Mixer().Play(bank->Effect(effect), o);
    Record(effect, false, voice, o);
    return voice;
}

void SoundBoard::Record(SoundEffect effect, bool music, engine::VoiceId voice,
                        const engine::PlayOptions& o) {
    if (!voice.valid()) return;
    if (cues_.size() >= kCueLimit) cues_.erase(cues_.begin(), cues_.begin() + kCueLimit / 4);
    cues_.push_back({effect, music, engine::Time::frameCount(), engine::Time::unscaledTime(), voice,
                     o.pitch, o.volume});
}

void SoundBoard::LegContact() {
    const double now = engine::Time::unscaledTime();
    if (lastStep_ >= 0.0 && now - lastStep_ < kStepGap) return;
    lastStep_ = now;
    // Faster walking steps higher and a little louder.
    float speed = 0.0f;
    if (DWalker* walker = walker_.Get())
        if (engine::Rigidbody* body = walker->MainRigidbody())
            speed = glm::length(body->velocity());
    const float pitch = std::clamp(0.8f + 0.05f * speed, 0.8f, 1.5f);
    const float volume = std::clamp(0.45f + 0.08f * speed, 0.45f, 1.0f);
    Play(SoundEffect::LegStep, pitch, volume);
}

void SoundBoard::CoinPicked() {
    const double now = engine::Time::unscaledTime();
    coinRun_ = (lastCoin_ >= 0.0 && now - lastCoin_ < kCoinRunGap)
                   ? std::min<int>(coinRun_ + 1, std::size(kCoinRunSteps) - 1)
                   : 0;
    lastCoin_ = now;
    Play(SoundEffect::CoinPickup, Semitones(static_cast<float>(kCoinRunSteps[coinRun_])));
}

engine::Routine SoundBoard::CountUp(float from, float to) {
    // The counter's tween runs one second with an out-quad ease; a tick where the shown number
    // passes each share of the way, climbing in pitch as it goes.
    const int coins = static_cast<int>(std::lround(to - from));
    const int ticks = std::clamp(coins, 0, kCountTicks);
    double waited = 0.0;
    for (int k = 1; k <= ticks; ++k) {
        const double share = static_cast<double>(k) / ticks;
        const double at = 1.0 - std::sqrt(1.0 - share);
        if (at > waited) {
            co_await engine::WaitForSecondsRealtime{static_cast<float>(at - waited)};
            waited = at;
        }
        Play(SoundEffect::CoinCount, Semitones(7.0f * static_cast<float>(k) / ticks));
    }
}
