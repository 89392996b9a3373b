#pragma once

#include <array>
#include <future>
#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "game/sound/SoundRecipes.h"

// The game's sounds made from their recipes: the effects at once (they are short), each music
// loop on a worker thread the first time it is asked for, so a level never waits for its music.
class SoundBank {
  public:
    explicit SoundBank(std::shared_ptr<const SoundRecipes> recipes);
    ~SoundBank();

    const SoundRecipes& recipes() const { return *recipes_; }
    const engine::ClipPtr& Effect(SoundEffect e) const {
        return effects_[static_cast<std::size_t>(e)];
    }
    const SoundEffectRecipe& Recipe(SoundEffect e) const {
        return recipes_->effects[static_cast<std::size_t>(e)];
    }

    // The mood of a level (1 and up); empty when the content names none.
    std::string MoodOfLevel(int level) const;
    // The mood's loop once it is made, else nothing (and its making starts). Unknown moods give
    // nothing.
    engine::ClipPtr Music(const std::string& mood);
    // Waits until the mood's loop is made (tests and tools).
    engine::ClipPtr WaitForMusic(const std::string& mood);
    // For runs on a stepped clock, where a frame's wall time does not count: the frame that first
    // asks for a loop waits until it is made, so the music starts on the same frame on every
    // machine. Off by default: a level never waits for its music.
    static void SetMusicWaits(bool on);

    // The effect's clip, made from its recipe.
    static engine::ClipPtr MakeEffect(const SoundRecipes& recipes, SoundEffect e);
    // A mood's loop: its chords played twice over (the second time with the arpeggio an octave
    // up), in stereo; a note that rings past the end goes on at the start, so the loop has no seam.
    static engine::ClipPtr MakeMusic(const SoundRecipes& recipes, const std::string& mood);

  private:
    std::shared_ptr<const SoundRecipes> recipes_;
    std::array<engine::ClipPtr, kSoundEffectNames.size()> effects_;
    std::map<std::string, std::shared_future<engine::ClipPtr>> music_;
};
