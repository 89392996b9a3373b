#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

// The two groups of voices, each with its own volume: effects, and music (which effects that
// duck can push down).
enum class AudioBus : int { Effects = 0, Music = 1 };

// A voice the mixer has handed out. Stays valid as a handle after the voice has ended (the
// mixer then ignores it).
struct VoiceId {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;  // 0: no voice
    bool valid() const { return generation != 0; }
    bool operator==(const VoiceId&) const = default;
};

struct PlayOptions {
    float volume = 1.0f;
    float pitch = 1.0f;  // playback speed; 2 is an octave up
    float pan = 0.0f;    // -1 left .. 1 right
    bool loop = false;
    AudioBus bus = AudioBus::Effects;
    // While this voice plays, the music bus is pushed down to the ducking level.
    bool ducksMusic = false;
    float fadeIn = 0.0f;  // seconds
};

// Mixes up to kVoices clips into a stereo stream. The game thread starts, changes and stops
// voices; the audio thread (or a test) pulls mixed samples with Render. Commands reach the
// audio thread in the order they were given, at the start of the next rendered block, so a
// voice starts on the block after the frame that asked for it.
//
// Without a device nothing pulls; Skip then moves the stream on by the frame's time without
// mixing, so voices end and start positions stay on the game's clock.
class Mixer {
  public:
    static constexpr int kVoices = 32;

    explicit Mixer(int outputRate = 48000);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // --- the game's side ---

    // Starts a clip. When every voice is busy, the oldest effect voice (or, failing that, the
    // oldest voice) gives way. An empty clip starts nothing and returns an invalid id.
    VoiceId Play(ClipPtr clip, const PlayOptions& options = {});
    // Ends a voice, fading it out over fadeOut seconds (a short fade avoids a click).
    void Stop(VoiceId voice, float fadeOut = 0.01f);
    // Ends every voice of a bus.
    void StopBus(AudioBus bus, float fadeOut = 0.05f);
    void SetVoiceVolume(VoiceId voice, float volume);
    void SetVoicePitch(VoiceId voice, float pitch);
    // Volumes glide to the new value over a few milliseconds.
    void SetBusVolume(AudioBus bus, float volume);
    void SetMasterVolume(float volume);
    // How far ducking pushes the music down (a gain, 0..1) and how fast it goes down and back.
    void SetDucking(float level, float attackSeconds, float releaseSeconds);

    // Whether the voice has not ended yet, as far as the audio side has told. A voice that was
    // asked for but not rendered yet counts as playing.
    bool IsPlaying(VoiceId voice) const;
    int PlayingCount() const;

    // Where a started voice's first sample landed in the output stream, in sample frames since
    // the stream began; -1 while it has not been rendered (or skipped) yet. Only voices started
    // since EnableStartLog(true) are kept, the last 4096 of them.
    void EnableStartLog(bool on);
    long long StartSample(VoiceId voice) const;

    // --- the audio side ---

    // Mixes frames stereo sample frames (2 × frames floats, interleaved) into out, which it
    // overwrites. Safe to call from another thread than the game's.
    void Render(float* out, int frames);
    // Moves the stream on by frames sample frames without producing output (no device).
    void Skip(int frames);
    // Sample frames rendered or skipped since the stream began.
    long long SamplesRendered() const { return rendered_.load(std::memory_order_relaxed); }
    int outputRate() const { return outputRate_; }
    // The device may give another rate than asked; call before anything plays.
    void SetOutputRate(int rate);

  private:
    enum class Op : std::uint8_t {
        Start,
        Stop,
        StopBus,
        Volume,
        Pitch,
        BusVolume,
        Master,
        Ducking
    };
    struct Command {
        Op op = Op::Start;
        std::uint32_t slot = 0;
        std::uint32_t generation = 0;
        ClipPtr clip;
        PlayOptions options;
        float a = 0.0f, b = 0.0f, c = 0.0f;
    };
    struct Voice {
        ClipPtr clip;
        std::uint32_t generation = 0;
        bool active = false;
        double position = 0.0;  // in clip frames
        float pitch = 1.0f;
        float volume = 1.0f;
        float gain = 0.0f;  // glides towards volume (or 0 when stopping)
        float gainStep = 0.0f;
        bool stopping = false;
        float panLeft = 1.0f, panRight = 1.0f;
        bool loop = false;
        AudioBus bus = AudioBus::Effects;
        bool ducksMusic = false;
        bool logStart = false;
    };
    // What the game side knows of a slot.
    struct SlotView {
        std::uint32_t generation = 0;
        AudioBus bus = AudioBus::Effects;
        unsigned long long order = 0;  // when it started, for giving way
    };

    void Push(Command command);
    void Push(Op op, std::uint32_t slot, std::uint32_t generation, float a, float b = 0.0f,
              float c = 0.0f);
    void Process(float* out, int frames);
    void Apply(const Command& c);
    void Finish(int slot);
    void RecordStart(std::uint32_t generation, long long sample);

    int outputRate_;
    // Game side.
    std::array<SlotView, kVoices> slots_{};
    std::uint32_t nextGeneration_ = 1;
    unsigned long long nextOrder_ = 1;
    // Shared: commands, and what the audio side reports back.
    mutable std::mutex commandMutex_;
    std::vector<Command> commands_;
    std::array<std::atomic<std::uint32_t>, kVoices> ended_{};
    std::atomic<long long> rendered_{0};
    mutable std::mutex startMutex_;
    bool startLogOn_ = false;
    std::vector<std::pair<std::uint32_t, long long>> starts_;  // generation, sample
    // Audio side.
    std::vector<Command> pending_;
    std::array<Voice, kVoices> voices_{};
    std::array<float, 2> busVolume_{1.0f, 1.0f};
    std::array<float, 2> busGain_{1.0f, 1.0f};
    float master_ = 1.0f;
    float masterGain_ = 1.0f;
    float duckLevel_ = 0.4f;
    float duckAttack_ = 0.03f;
    float duckRelease_ = 0.35f;
    float duckGain_ = 1.0f;
    std::vector<float> scratch_;
};

}  // namespace engine
