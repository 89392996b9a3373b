#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/Synth.h"

// The game's sound effects, in the order of the names below.
enum class SoundEffect {
    CountdownTick,
    CountdownGo,
    LegSwap,
    LegStep,
    HardLanding,
    CoinPickup,
    CoinCount,
    WinSting,
    LoseSting,
    ButtonClick,
    AdvertReward,
};

// The names the effects have in content/sounds.json, in SoundEffect order.
inline constexpr std::array<const char*, 11> kSoundEffectNames = {
    "countdownTick", "countdownGo", "legSwap",   "legStep",     "hardLanding",  "coinPickup",
    "coinCount",     "winSting",    "loseSting", "buttonClick", "advertReward",
};

// How one effect is made and played.
struct SoundEffectRecipe {
    float volume = 1.0f;
    // Each play is pitched by a random factor within 1 +- this.
    float pitchVariation = 0.0f;
    bool ducksMusic = false;
    std::vector<engine::Tone> tones;
};

// One instrument of the music: its sound, how many pattern steps a note lasts (0: the tone's own
// duration; the pad holds the whole bar), its octave against the mood's key and its echo.
struct MusicInstrument {
    engine::Tone tone;
    int steps = 0;
    int octave = 0;
    // An echo of the instrument's notes: this many steps later, each repeat this much quieter
    // and on the other side (0 steps: none).
    int echoSteps = 0;
    float echoFeedback = 0.0f;
};

// A mood: a tempo, a key, a bar per chord and a 16-step pattern per instrument.
struct MusicMood {
    float bpm = 110.0f;
    int root = 60;  // MIDI note
    struct Chord {
        int offset = 0;  // semitones above the root
        bool minor = false;
    };
    std::vector<Chord> chords;
    std::string bass, arp, kick, snare, hat;
};

// Everything content/sounds.json says.
struct SoundRecipes {
    int sampleRate = 48000;
    std::array<SoundEffectRecipe, kSoundEffectNames.size()> effects;
    float musicVolume = 0.4f;
    // "bass", "pad", "arp", "kick", "snare", "hat".
    std::map<std::string, MusicInstrument> instruments;
    std::map<std::string, MusicMood> moods;
    // Level n plays levelMoods[(n - 1) % size].
    std::vector<std::string> levelMoods;
};
