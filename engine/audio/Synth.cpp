/*
 * Synthesises notes by adding them into a buffer of interleaved float samples. AddTone turns times
 * into frame numbers, grows the buffer unless it wraps, then builds each frame in a fixed order:
 * pitch, waveform, filters, envelope, pan. Oscillator phases and filter memory live only for one
 * call, so tones are independent and simply sum. Sums may exceed 1, which is why Normalize makes
 * sense after the last tone and before MakeClip takes the samples over.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Softens the corners of saw and square waves so they do not alias into a harsh hiss.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

struct OnePole {
    double a = 0.0;
    double z = 0.0;
    // Gives the share of the gap to the input closed per sample: 1000 Hz at a rate of 48000 gives
    // about 0.12.
    void SetCutoff(double hz, int rate) { a = 1.0 - std::exp(-kTwoPi * hz / rate); }
    double Low(double x) { return z += a * (x - z); }
};

}  // namespace

float NoteFrequency(float midiNote) {
    // Twelve notes double the frequency: 81 gives 880 Hz, 57 gives 220 Hz.
    return 440.0f * std::pow(2.0f, (midiNote - 69.0f) / 12.0f);
}

void AddTone(std::vector<float>& samples, int channels, int rate, const Tone& tone, bool wrap) {
    if (rate <= 0 || channels < 1 || channels > 2 || !(tone.duration > 0.0f) || tone.gain == 0.0f)
        return;
    const long long first = std::llround(std::max(0.0f, tone.start) * rate);
    const long long count = std::llround(tone.duration * rate);
    // Lengths and positions count frames, one sample per channel, and are multiplied by channels
    // only when indexing.
    long long length = static_cast<long long>(samples.size()) / channels;
    // An empty loop has no frame to wrap onto, and the modulo below would divide by zero.
    if (wrap && length == 0) return;
    if (!wrap && first + count > length) {
        samples.resize(static_cast<std::size_t>((first + count) * channels), 0.0f);
        length = first + count;
    }
    const float pan = std::clamp(tone.pan, -1.0f, 1.0f);
    // Panning only turns down the far side: pan 0.5 gives left 0.5 and right 1, and the centre
    // leaves both at full level.
    const float left = channels == 2 ? std::min(1.0f, 1.0f - pan) : 1.0f;
    const float right = channels == 2 ? std::min(1.0f, 1.0f + pan) : 1.0f;
    // The floor of 1 Hz keeps the division and logarithm of the glide defined.
    const double f0 = std::max(1.0f, tone.freq);
    const double f1 = tone.freqEnd > 0.0f ? tone.freqEnd : f0;
    const double glideRate = std::log(f1 / f0);
    OnePole low, high;
    if (tone.lowpass > 0.0f) low.SetCutoff(tone.lowpass, rate);
    if (tone.highpass > 0.0f) high.SetCutoff(tone.highpass, rate);
    // The xorshift below would stay at zero forever if it started there.
    std::uint32_t noise = tone.seed ? tone.seed : 1;
    double phase = 0.0, modPhase = 0.0, vibPhase = 0.0;
    const double attack = std::max(1e-4f, tone.attack);
    const double release = std::clamp(tone.release, 1e-4f, tone.duration);
    for (long long n = 0; n < count; ++n) {
        const double t = static_cast<double>(n) / rate;
        const double u = static_cast<double>(n) / static_cast<double>(count);
        // Equal times give equal musical intervals: from 440 to 880 Hz, the halfway point is about
        // 622 Hz, not 660.
        double freq = f0 * std::exp(glideRate * u);
        if (tone.vibratoCents != 0.0f) {
            freq *= std::pow(2.0, tone.vibratoCents / 1200.0 * std::sin(vibPhase));
            vibPhase += kTwoPi * tone.vibratoHz / rate;
        }
        double pm = 0.0;
        if (tone.fmIndex != 0.0f && tone.fmRatio > 0.0f) {
            pm = tone.fmIndex * std::sin(modPhase);
            modPhase += kTwoPi * freq * tone.fmRatio / rate;
        }
        const double dt = freq / rate;
        double p = phase + pm / kTwoPi;
        p -= std::floor(p);
        double v = 0.0;
        switch (tone.wave) {
            case Wave::Sine:
                v = std::sin(kTwoPi * p);
                break;
            case Wave::Triangle:
                v = 1.0 - 4.0 * std::fabs(p - 0.5);
                break;
            case Wave::Saw:
                v = 2.0 * p - 1.0 - PolyBlep(p, dt);
                break;
            case Wave::Square: {
                const double duty = std::clamp(static_cast<double>(tone.duty), 0.05, 0.95);
                v = (p < duty ? 1.0 : -1.0) + PolyBlep(p, dt);
                // Shifts the cycle so that the falling edge lands on 0, where PolyBlep expects a
                // jump: with duty 0.25, p = 0.25 becomes q = 0.
                double q = p + (1.0 - duty);
                q -= std::floor(q);
                v -= PolyBlep(q, dt);
                break;
            }
            case Wave::Noise:
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                v = static_cast<double>(noise) / 2147483648.0 - 1.0;
                break;
        }
        phase += dt;
        phase -= std::floor(phase);
        if (tone.lowpass > 0.0f) v = low.Low(v);
        // The high-pass is what remains after subtracting the low-passed signal.
        if (tone.highpass > 0.0f) v = v - high.Low(v);

        double env = t < attack ? t / attack : 1.0;
        if (tone.decay > 0.0f && t >= attack) env = std::exp(-(t - attack) / tone.decay);
        const double left_t = tone.duration - t;
        // Multiplies whatever level the decay has reached, so the note ends near zero without a
        // click.
        if (left_t < release) env *= std::max(0.0, left_t / release);
        const float s = static_cast<float>(v * env * tone.gain);

        long long at = first + n;
        if (wrap) at %= length;
        samples[static_cast<std::size_t>(at * channels)] += s * left;
        if (channels == 2) samples[static_cast<std::size_t>(at * channels + 1)] += s * right;
    }
}

void Normalize(std::vector<float>& samples, float peak) {
    float top = 0.0f;
    for (float s : samples)
        top = std::max(top, std::fabs(s));
    // Also avoids dividing by zero.
    if (top <= 0.0f) return;
    const float k = peak / top;
    for (float& s : samples)
        s *= k;
}

ClipPtr MakeClip(std::string name, int rate, int channels, std::vector<float> samples) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = rate;
    clip->channels = channels;
    clip->samples = std::move(samples);
    return clip;
}

}  // namespace engine
