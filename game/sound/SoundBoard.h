#pragma once

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/time/Routine.h"
#include "game/sound/SoundRecipes.h"

class SoundBank;
class LevelManager;
class DWalker;
class TavlinAdManager;
class PersistentData;

// The one place the game's sounds come from. It sits on the game manager's object for the whole
// run and listens: to the level's race controller (countdown, coins, the count into the balance,
// the end of the race), to the player's walker (new legs, steps, hard landings), to every button
// and toggle, and to the advert manager's rewards. It plays each level's music loop, and keeps
// quiet where the player has switched sound or music off. Game code never calls the mixer.
class SoundBoard : public engine::Component {
  public:
    std::shared_ptr<SoundBank> bank;
    // The mixer it plays on; the program's when not set. Music is made and played on a mixer
    // set here, or on the program's once it has a device.
    engine::Mixer* mixer = nullptr;

    // A sound the board started: which, at which frame and real time, and its voice (the
    // mixer tells where its first sample landed in the output).
    struct Cue {
        SoundEffect effect{};
        bool music = false;
        long long frame = 0;
        double time = 0.0;
        engine::VoiceId voice;
        float pitch = 1.0f;
        float volume = 1.0f;
    };
    // The last cues, oldest first (at most 4096).
    const std::vector<Cue>& cues() const { return cues_; }
    // The music voice (invalid while none plays).
    engine::VoiceId musicVoice() const { return musicVoice_; }
    const std::string& musicMood() const { return mood_; }
    engine::Mixer& Mixer();

    void OnCreate() override;
    void OnFrame() override;
    void OnAppPause(bool paused) override;
    void OnDestroy() override;

  private:
    bool IsLive() const;
    void FollowLevel(LevelManager* level);
    void FollowWalker(DWalker* walker);
    void FollowAdverts(TavlinAdManager* adverts);
    void UpdateMusic(PersistentData* data);
    engine::VoiceId Play(SoundEffect effect, float pitch = 1.0f, float volume = 1.0f);
    void Record(SoundEffect effect, bool music, engine::VoiceId voice,
                const engine::PlayOptions& o);
    void LegContact();
    void CoinPicked();
    engine::Routine CountUp(float from, float to);

    engine::Ref<LevelManager> level_;
    engine::Ref<DWalker> walker_;
    engine::Ref<TavlinAdManager> adverts_;
    bool soundOn_ = true;
    std::string mood_;  // the mood that plays or is wanted
    bool musicWanted_ = false;
    engine::VoiceId musicVoice_;
    double lastStep_ = -1.0;
    double lastCoin_ = -1.0;
    int coinRun_ = 0;
    std::minstd_rand random_;  // its own, so sound never moves the game's random draws
    std::vector<Cue> cues_;
};
