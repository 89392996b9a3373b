/*
 * Turns game calls into queued commands and mixes the voices they control into a stereo stream.
 * Play picks a slot on the game side and queues a Start; the next Process takes the whole queue,
 * applies it in order, then mixes the block or merely advances through it. The game side reads and
 * writes only slots_, the audio side only voices_. What comes back is the generation stored in
 * ended_ by Finish, which frees the slot for Play and ends IsPlaying, along with the start log and
 * the count of rendered frames.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kGlideSeconds = 0.01f;  // volume changes and bus volumes glide this long
constexpr std::size_t kStartLogLimit = 4096;

// Loud mixes bend smoothly instead of clipping: unchanged up to 0.7, then a tanh knee that
// never passes 1.
float SoftClip(float x) {
    const float a = std::fabs(x);
    if (a <= 0.7f) return x;
    // The tanh term starts with slope 1 at the 0.7 threshold, so the curve joins the straight part
    // without a corner. An input of 1.0 gives 0.7 + 0.3 * tanh(1), about 0.93.
    const float bent = 0.7f + 0.3f * std::tanh((a - 0.7f) / 0.3f);
    return x < 0.0f ? -bent : bent;
}

float Clamp01(float v) {
    // NaN would pass through std::clamp unchanged, so non-finite values become 0 first.
    return std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f);
}

// Moves value towards target by at most step.
void Glide(float& value, float target, float step) {
    // The min and max make the value land exactly on the target instead of swinging around it.
    // Process relies on this: a fade-out ends when the gain reaches 0.
    if (value < target)
        value = std::min(target, value + step);
    else if (value > target)
        value = std::max(target, value - step);
}

}  // namespace

Mixer::Mixer(int outputRate) : outputRate_(outputRate > 0 ? outputRate : 48000) {
    for (auto& e : ended_)
        e.store(0, std::memory_order_relaxed);
}

void Mixer::SetOutputRate(int rate) {
    if (rate > 0) outputRate_ = rate;
}

void Mixer::Push(Command command) {
    std::lock_guard lock(commandMutex_);
    commands_.push_back(std::move(command));
}

VoiceId Mixer::Play(ClipPtr clip, const PlayOptions& options) {
    // Process blends pairs of neighbouring frames and ends a voice at the last frame, so two
    // frames are the least it can play. It also reads samples only as mono or as stereo pairs.
    if (!clip || clip->Frames() < 2 || clip->sampleRate <= 0 ||
        (clip->channels != 1 && clip->channels != 2))
        return {};
    // A free slot, else the oldest effect, else the oldest voice of all.
    int chosen = -1;
    int oldestEffect = -1, oldest = -1;
    for (int i = 0; i < kVoices; ++i) {
        const SlotView& s = slots_[i];
        // A slot is free when it was never used, or when the audio side has reported the end of
        // the very generation handed out last. An older generation in ended_ leaves the slot
        // taken.
        if (s.generation == 0 || ended_[i].load(std::memory_order_acquire) == s.generation) {
            chosen = i;
            break;
        }
        if (oldest < 0 || s.order < slots_[oldest].order) oldest = i;
        if (s.bus == AudioBus::Effects &&
            (oldestEffect < 0 || s.order < slots_[oldestEffect].order))
            oldestEffect = i;
    }
    if (chosen < 0) chosen = oldestEffect >= 0 ? oldestEffect : oldest;

    SlotView& slot = slots_[chosen];
    slot.generation = nextGeneration_++;
    // Generation 0 means no voice, so the counter skips it when it wraps around.
    if (nextGeneration_ == 0) nextGeneration_ = 1;
    slot.bus = options.bus;
    slot.order = nextOrder_++;

    Command c;
    c.op = Op::Start;
    c.slot = static_cast<std::uint32_t>(chosen);
    c.generation = slot.generation;
    c.clip = std::move(clip);
    c.options = options;
    {
        std::lock_guard lock(startMutex_);
        if (startLogOn_) {
            // The entry goes in before the command is queued, so that RecordStart finds it even if
            // the audio thread picks up the Start at once. -1 stands for not rendered yet.
            starts_.emplace_back(slot.generation, -1);
            if (starts_.size() > kStartLogLimit)
                starts_.erase(starts_.begin(), starts_.begin() + (starts_.size() - kStartLogLimit));
        }
    }
    Push(std::move(c));
    return {static_cast<std::uint32_t>(chosen), slot.generation};
}

// For the bus operations slot carries the bus number, not a voice slot. The meaning of a, b and c
// depends on the operation: for Stop, a is the fade time in seconds; for Ducking they are level,
// attack and release.
void Mixer::Push(Op op, std::uint32_t slot, std::uint32_t generation, float a, float b, float c) {
    Command command;
    command.op = op;
    command.slot = slot;
    command.generation = generation;
    command.a = a;
    command.b = b;
    command.c = c;
    Push(std::move(command));
}

void Mixer::Stop(VoiceId voice, float fadeOut) {
    if (!voice.valid() || voice.slot >= kVoices) return;
    Push(Op::Stop, voice.slot, voice.generation, std::max(0.0f, fadeOut));
}

void Mixer::StopBus(AudioBus bus, float fadeOut) {
    Push(Op::StopBus, static_cast<std::uint32_t>(bus), 0, std::max(0.0f, fadeOut));
}

void Mixer::SetVoiceVolume(VoiceId voice, float volume) {
    if (!voice.valid() || voice.slot >= kVoices) return;
    Push(Op::Volume, voice.slot, voice.generation,
         std::max(0.0f, std::isfinite(volume) ? volume : 0.0f));
}

void Mixer::SetVoicePitch(VoiceId voice, float pitch) {
    if (!voice.valid() || voice.slot >= kVoices) return;
    // The lower limit keeps the position moving forward, so a voice that does not loop still
    // reaches its end.
    Push(Op::Pitch, voice.slot, voice.generation,
         std::clamp(std::isfinite(pitch) ? pitch : 1.0f, 0.05f, 8.0f));
}

void Mixer::SetBusVolume(AudioBus bus, float volume) {
    Push(Op::BusVolume, static_cast<std::uint32_t>(bus), 0, Clamp01(volume));
}

void Mixer::SetMasterVolume(float volume) {
    Push(Op::Master, 0, 0, Clamp01(volume));
}

void Mixer::SetDucking(float level, float attackSeconds, float releaseSeconds) {
    // The minimum times keep the divisor of duckStep in Process above zero.
    Push(Op::Ducking, 0, 0, Clamp01(level), std::max(0.001f, attackSeconds),
         std::max(0.001f, releaseSeconds));
}

bool Mixer::IsPlaying(VoiceId voice) const {
    if (!voice.valid() || voice.slot >= kVoices) return false;
    // A voice whose slot was given to another stops counting as playing at once, even before the
    // audio side has applied the new Start.
    return slots_[voice.slot].generation == voice.generation &&
           ended_[voice.slot].load(std::memory_order_acquire) != voice.generation;
}

int Mixer::PlayingCount() const {
    int n = 0;
    for (int i = 0; i < kVoices; ++i)
        if (slots_[i].generation != 0 &&
            ended_[i].load(std::memory_order_acquire) != slots_[i].generation)
            ++n;
    return n;
}

void Mixer::EnableStartLog(bool on) {
    std::lock_guard lock(startMutex_);
    startLogOn_ = on;
    if (!on) starts_.clear();
}

long long Mixer::StartSample(VoiceId voice) const {
    std::lock_guard lock(startMutex_);
    for (auto it = starts_.rbegin(); it != starts_.rend(); ++it)
        if (it->first == voice.generation) return it->second;
    return -1;
}

void Mixer::RecordStart(std::uint32_t generation, long long sample) {
    std::lock_guard lock(startMutex_);
    for (auto it = starts_.rbegin(); it != starts_.rend(); ++it)
        if (it->first == generation) {
            it->second = sample;
            return;
        }
}

// --- the audio side ---

void Mixer::Finish(int slot) {
    Voice& v = voices_[slot];
    v.active = false;
    v.clip.reset();
    // The release store pairs with the acquire loads on the game side. From here on Play may hand
    // the slot out again.
    ended_[slot].store(v.generation, std::memory_order_release);
}

void Mixer::Apply(const Command& c) {
    const float rate = static_cast<float>(outputRate_);
    switch (c.op) {
        case Op::Start: {
            Voice& v = voices_[c.slot];
            // A voice that gives way to this one ends here.
            if (v.active && v.generation != c.generation)
                ended_[c.slot].store(v.generation, std::memory_order_release);
            v = Voice{};
            v.clip = c.clip;
            v.generation = c.generation;
            v.active = true;
            v.pitch =
                std::clamp(std::isfinite(c.options.pitch) ? c.options.pitch : 1.0f, 0.05f, 8.0f);
            v.volume = std::max(0.0f, std::isfinite(c.options.volume) ? c.options.volume : 0.0f);
            if (c.options.fadeIn > 0.0f) {
                v.gain = 0.0f;
                // The step is per output frame: volume 0.5 with a fade of 1 s at 48000 Hz rises by
                // 0.5 / 48000 each frame.
                v.gainStep = v.volume / (c.options.fadeIn * rate);
            } else {
                v.gain = v.volume;
                v.gainStep = v.volume / (kGlideSeconds * rate);
            }
            const float pan =
                std::clamp(std::isfinite(c.options.pan) ? c.options.pan : 0.0f, -1.0f, 1.0f);
            // A centred voice keeps full gain on both sides, and panning only lowers the far side:
            // pan 0.5 gives 0.5 left and 1 right.
            v.panLeft = std::min(1.0f, 1.0f - pan);
            v.panRight = std::min(1.0f, 1.0f + pan);
            v.loop = c.options.loop;
            v.bus = c.options.bus;
            v.ducksMusic = c.options.ducksMusic;
            v.logStart = true;
            break;
        }
        case Op::Stop: {
            Voice& v = voices_[c.slot];
            // The generation check drops commands meant for a voice that has since ended or lost
            // its slot.
            if (!v.active || v.generation != c.generation) break;
            v.stopping = true;
            // The step is taken from the present gain, so the fade lasts the asked time however
            // loud the voice is: 0.01 s at 48000 Hz is 480 frames. The 1e-6 keeps the step above
            // zero for a voice that is already silent.
            v.gainStep = c.a > 0.0f ? std::max(v.gain, 1e-6f) / (c.a * rate) : 1.0f;
            break;
        }
        case Op::StopBus:
            for (Voice& v : voices_)
                if (v.active && static_cast<std::uint32_t>(v.bus) == c.slot) {
                    v.stopping = true;
                    v.gainStep = c.a > 0.0f ? std::max(v.gain, 1e-6f) / (c.a * rate) : 1.0f;
                }
            break;
        case Op::Volume: {
            Voice& v = voices_[c.slot];
            // A stopping voice ignores volume changes, which would otherwise replace its fade-out
            // step.
            if (!v.active || v.generation != c.generation || v.stopping) break;
            v.volume = c.a;
            // Dividing the remaining distance makes any change take 10 ms, large or small. It also
            // replaces the step of a fade-in still under way.
            v.gainStep = std::max(std::fabs(v.volume - v.gain), 1e-6f) / (kGlideSeconds * rate);
            break;
        }
        case Op::Pitch: {
            Voice& v = voices_[c.slot];
            if (v.active && v.generation == c.generation) v.pitch = c.a;
            break;
        }
        case Op::BusVolume:
            busVolume_[c.slot & 1u] = c.a;
            break;
        case Op::Master:
            master_ = c.a;
            break;
        case Op::Ducking:
            duckLevel_ = c.a;
            duckAttack_ = c.b;
            duckRelease_ = c.c;
            break;
    }
}

void Mixer::Render(float* out, int frames) {
    if (frames <= 0) return;
    Process(out, frames);
}

void Mixer::Skip(int frames) {
    if (frames <= 0) return;
    Process(nullptr, frames);
}

void Mixer::Process(float* out, int frames) {
    {
        std::lock_guard lock(commandMutex_);
        // Swapping holds the lock only for a moment, so the game thread does not wait while
        // commands are applied. pending_ is empty here, and the two vectors reuse each other's
        // storage.
        pending_.swap(commands_);
    }
    for (const Command& c : pending_)
        Apply(c);
    pending_.clear();

    // Voices started by this batch all begin on the block's first frame, so they share one start
    // position.
    const long long streamStart = rendered_.load(std::memory_order_relaxed);
    for (Voice& v : voices_)
        if (v.active && v.logStart) {
            v.logStart = false;
            RecordStart(v.generation, streamStart);
        }

    const float rate = static_cast<float>(outputRate_);
    if (!out) {
        // No output: voices move on by the block's length.
        for (int i = 0; i < kVoices; ++i) {
            Voice& v = voices_[i];
            if (!v.active) continue;
            // Nobody hears a fade here, so a stopping voice ends at once.
            if (v.stopping) {
                Finish(i);
                continue;
            }
            Glide(v.gain, v.volume, v.gainStep * static_cast<float>(frames));
            const long long length = v.clip->Frames();
            v.position += frames * (static_cast<double>(v.clip->sampleRate) / rate) * v.pitch;
            if (v.position >= static_cast<double>(length - 1)) {
                if (v.loop)
                    v.position = std::fmod(v.position, static_cast<double>(length));
                else
                    Finish(i);
            }
        }
        for (int b = 0; b < 2; ++b)
            busGain_[b] = busVolume_[b];
        masterGain_ = master_;
        rendered_.fetch_add(frames, std::memory_order_relaxed);
        return;
    }

    // Effects in the first half of the scratch, music in the second.
    const std::size_t block = static_cast<std::size_t>(frames) * 2;
    // The scratch only grows, so blocks of a settled size allocate nothing. It must be cleared
    // each time because voices add to it.
    if (scratch_.size() < block * 2) scratch_.resize(block * 2);
    std::fill(scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(block * 2), 0.0f);
    bool ducking = false;
    for (int i = 0; i < kVoices; ++i) {
        Voice& v = voices_[i];
        if (!v.active) continue;
        if (v.ducksMusic && !v.stopping) ducking = true;
        float* dst = scratch_.data() + (v.bus == AudioBus::Music ? block : 0);
        const AudioClip& clip = *v.clip;
        const long long length = clip.Frames();
        // Clip frames per output frame: a 44100 Hz clip at pitch 1 on a 48000 Hz stream moves
        // 0.91875 each time.
        const double step = (static_cast<double>(clip.sampleRate) / rate) * v.pitch;
        const float* src = clip.samples.data();
        const bool stereo = clip.channels == 2;
        const float target = v.stopping ? 0.0f : v.volume;
        bool ended = false;
        for (int n = 0; n < frames; ++n) {
            const long long i0 = static_cast<long long>(v.position);
            long long i1 = i0 + 1;
            // Past its last frame a looping clip blends into its first, so the seam is
            // interpolated like any other pair.
            if (i1 >= length) i1 = v.loop ? 0 : length - 1;
            const float t = static_cast<float>(v.position - static_cast<double>(i0));
            float l, r;
            if (stereo) {
                l = src[i0 * 2] + (src[i1 * 2] - src[i0 * 2]) * t;
                r = src[i0 * 2 + 1] + (src[i1 * 2 + 1] - src[i0 * 2 + 1]) * t;
            } else {
                l = r = src[i0] + (src[i1] - src[i0]) * t;
            }
            Glide(v.gain, target, v.gainStep);
            dst[n * 2] += l * v.gain * v.panLeft;
            dst[n * 2 + 1] += r * v.gain * v.panRight;
            if (v.stopping && v.gain <= 0.0f) {
                ended = true;
                break;
            }
            v.position += step;
            if (v.position >= static_cast<double>(length - 1)) {
                if (!v.loop) {
                    ended = true;
                    break;
                }
                // Between the last frame and the length fmod changes nothing: with 100 frames,
                // 99.5 stays and blends frame 99 with frame 0, while 100.25 becomes 0.25.
                v.position = std::fmod(v.position, static_cast<double>(length));
            }
        }
        // Finish waits until the frame loop is over because it releases the clip that src and clip
        // still refer to.
        if (ended) Finish(i);
    }

    const float glide = 1.0f / (kGlideSeconds * rate);
    const float duckTarget = ducking ? duckLevel_ : 1.0f;
    // The step covers the whole way between 1 and the duck level in the attack or release time:
    // from 1 to 0.4 in 0.03 s at 48000 Hz is 0.6 over 1440 frames. The 1e-6 keeps it above zero
    // when the level is 1.
    const float duckStep =
        (1.0f - duckLevel_ + 1e-6f) / ((ducking ? duckAttack_ : duckRelease_) * rate);
    const float* fx = scratch_.data();
    const float* music = scratch_.data() + block;
    for (int n = 0; n < frames; ++n) {
        Glide(busGain_[0], busVolume_[0], glide);
        Glide(busGain_[1], busVolume_[1], glide);
        Glide(masterGain_, master_, glide);
        Glide(duckGain_, duckTarget, duckStep);
        // Ducking touches the music bus alone; effects keep their own gain.
        const float musicGain = busGain_[1] * duckGain_;
        for (int ch = 0; ch < 2; ++ch) {
            const std::size_t k = static_cast<std::size_t>(n) * 2 + static_cast<std::size_t>(ch);
            out[k] = SoftClip(masterGain_ * (fx[k] * busGain_[0] + music[k] * musicGain));
        }
    }
    rendered_.fetch_add(frames, std::memory_order_relaxed);
}

}  // namespace engine
