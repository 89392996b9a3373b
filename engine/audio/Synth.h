#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// One synthesised note: a waveform with a pitch glide, an envelope, optional frequency
// modulation, vibrato and filters, placed at a time inside a clip.
struct Tone {
    Wave wave = Wave::Sine;
    float start = 0.0f;     // seconds into the clip
    float duration = 0.2f;  // seconds, release included
    float freq = 440.0f;    // Hz
    float freqEnd = 0.0f;   // Hz at the end of the note; 0 keeps freq (the glide is exponential)
    float attack = 0.005f;  // seconds from silence to full
    float decay = 0.0f;     // time constant (s) of the fall after the attack; 0 holds the level
    float release = 0.02f;  // fade-out (s) at the end of the duration
    float gain = 1.0f;
    float pan = 0.0f;      // stereo clips: -1 left .. 1 right
    float fmRatio = 0.0f;  // modulator frequency as a multiple of the note's
    float fmIndex = 0.0f;  // modulation depth; 0 is none
    float vibratoHz = 0.0f;
    float vibratoCents = 0.0f;
    float lowpass = 0.0f;    // Hz, one pole; 0 is none
    float highpass = 0.0f;   // Hz, one pole; 0 is none
    float duty = 0.5f;       // square waves: the share of the period that is high
    std::uint32_t seed = 1;  // noise
};

// Adds a tone into interleaved samples of the given channel count and rate, growing the buffer
// when the tone runs past its end. With wrap, the buffer's length is kept and the tone's tail
// continues from the start (for loops that join without a seam).
void AddTone(std::vector<float>& samples, int channels, int rate, const Tone& tone,
             bool wrap = false);

// Scales the samples so that the loudest one is peak (silence stays silent).
void Normalize(std::vector<float>& samples, float peak);

// The frequency of a MIDI note number (69 is A 440 Hz).
float NoteFrequency(float midiNote);

ClipPtr MakeClip(std::string name, int rate, int channels, std::vector<float> samples);

}  // namespace engine
