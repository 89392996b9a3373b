/*
 * Checks the mixer and the tone generator by measuring the samples they produce, without an audio
 * device. Clips are made in memory, rendered in blocks and judged by RMS level for loudness and by
 * zero crossings for pitch. Requests to the mixer take hold when it next renders or skips, so the
 * tests advance it between asking and checking. Mixed output is interleaved stereo, with channel c
 * of frame i at index i * 2 + c, while the tone generator is tested on mono buffers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/audio/Synth.h"

namespace {

using engine::AudioBus;
using engine::Mixer;
using engine::PlayOptions;

constexpr int kRate = 48000;

// The clip is mono and starts at phase zero. A sine of amplitude a has an RMS of a divided by the
// square root of 2, which is where the expected levels come from.
engine::ClipPtr Sine(float hz, float seconds, float amplitude = 0.5f) {
    std::vector<float> s(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * std::sin(2.0f * std::numbers::pi_v<float> * hz * i / kRate);
    return engine::MakeClip("sine", kRate, 1, std::move(s));
}

// Mixed stereo output of frames sample frames.
std::vector<float> Mix(Mixer& m, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    // Rendering goes in blocks of at most 512 frames, and the last may be shorter: 24,000 frames
    // are 46 full blocks and one of 448.
    for (int done = 0; done < frames; done += 512)
        m.Render(out.data() + done * 2, std::min(512, frames - done));
    return out;
}

// from and to count frames, not samples. A range that runs past the end is cut short, and an empty
// one gives 0 instead of a division by zero.
float Rms(const std::vector<float>& s, std::size_t from, std::size_t to, int channel) {
    double sum = 0.0;
    std::size_t n = 0;
    for (std::size_t i = from; i < to && i * 2 + 1 < s.size(); ++i, ++n)
        sum += s[i * 2 + channel] * s[i * 2 + channel];
    return n ? static_cast<float>(std::sqrt(sum / n)) : 0.0f;
}

// Looks at the left channel only. Zero counts as positive, so a wave that touches zero and turns
// back from above adds no crossing.
int ZeroCrossings(const std::vector<float>& s, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if ((s[(i - 1) * 2] < 0.0f) != (s[i * 2] < 0.0f)) ++n;
    return n;
}

TEST(AudioMixerTest, VolumesPanAndPitchShapeTheOutput) {
    // A 0.5-amplitude sine has an RMS of 0.354 at full volume.
    struct Case {
        const char* what;
        PlayOptions options;
        float busVolume;
        float left, right;  // expected RMS
        int crossings;      // in 0.1 s of a 500 Hz sine: 100, twice as many an octave up
    };
    // The levels scale from 0.354: half gives 0.177 and a quarter 0.088. Hard left silences the
    // right side but leaves the left at its plain level, so panning gives no boost.
    const Case cases[] = {
        {"plain", {}, 1.0f, 0.354f, 0.354f, 100},
        {"half volume", {.volume = 0.5f}, 1.0f, 0.177f, 0.177f, 100},
        {"bus at a quarter", {}, 0.25f, 0.088f, 0.088f, 100},
        {"hard left", {.pan = -1.0f}, 1.0f, 0.354f, 0.0f, 100},
        {"octave up", {.pitch = 2.0f}, 1.0f, 0.354f, 0.354f, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mixer m(kRate);
        m.SetBusVolume(AudioBus::Effects, c.busVolume);
        // At pitch 2 the one-second clip is used up in half a second, which still covers the part
        // that is measured.
        m.Play(Sine(500.0f, 1.0f), c.options);
        const auto out = Mix(m, kRate / 2);
        // Skip the first 20 ms, where the bus volume glides.
        EXPECT_NEAR(Rms(out, 2400, 7200, 0), c.left, 0.01f);
        EXPECT_NEAR(Rms(out, 2400, 7200, 1), c.right, 0.01f);
        // The window runs from frame 2400 to 7200, 0.1 s. The tolerance of 2 allows for where in a
        // cycle the window begins and ends.
        EXPECT_NEAR(ZeroCrossings(out, 2400, 2400 + kRate / 10), c.crossings, 2);
    }
}

TEST(AudioMixerTest, VoicesEndLoopAndStop) {
    Mixer m(kRate);
    const auto shortClip = Sine(440.0f, 0.1f);
    const auto once = m.Play(shortClip);
    const auto looped = m.Play(shortClip, {.loop = true});
    EXPECT_TRUE(m.IsPlaying(once));  // asked for, not rendered yet
    // 0.2 s is twice the clip's length, so the single voice has ended while the looped one has
    // started over.
    Mix(m, kRate / 5);
    EXPECT_FALSE(m.IsPlaying(once));
    EXPECT_TRUE(m.IsPlaying(looped));

    m.Stop(looped, 0.05f);
    const auto out = Mix(m, kRate / 5);
    EXPECT_FALSE(m.IsPlaying(looped));
    // The fade takes 50 ms; after it, silence.
    EXPECT_GT(Rms(out, 0, 1200, 0), 0.1f);
    // Frame 3000 is 62.5 ms in, past the 2400 frames of the fade. The level must be exactly zero,
    // not just quiet.
    EXPECT_EQ(Rms(out, 3000, 9600, 0), 0.0f);
    // A stale handle does nothing.
    m.Stop(once);
    // The voice behind this handle ended long ago, so neither call may bring it back or reach
    // another voice.
    m.SetVoiceVolume(once, 1.0f);
    EXPECT_EQ(m.PlayingCount(), 0);
    EXPECT_FALSE(m.Play(nullptr).valid());
}

TEST(AudioMixerTest, TheOldestEffectGivesWayWhenEveryVoiceIsBusy) {
    Mixer m(kRate);
    const auto clip = Sine(440.0f, 2.0f);
    // The music starts first and is therefore the oldest voice. Its survival below shows that the
    // bus protects it, not its age.
    const auto music = m.Play(clip, {.loop = true, .bus = AudioBus::Music});
    std::vector<engine::VoiceId> effects;
    for (int i = 0; i < Mixer::kVoices - 1; ++i)
        effects.push_back(m.Play(clip));
    Mix(m, 512);
    EXPECT_EQ(m.PlayingCount(), Mixer::kVoices);
    const auto extra = m.Play(clip);
    Mix(m, 512);
    EXPECT_EQ(m.PlayingCount(), Mixer::kVoices);
    EXPECT_TRUE(m.IsPlaying(extra));
    EXPECT_TRUE(m.IsPlaying(music));  // music is not taken while effects can give way
    // Just one voice is given up: the first effect goes and the second plays on.
    EXPECT_FALSE(m.IsPlaying(effects.front()));
    EXPECT_TRUE(m.IsPlaying(effects[1]));
}

TEST(AudioMixerTest, AnEffectThatDucksPushesTheMusicDownAndLetsItBack) {
    Mixer m(kRate);
    // The music should settle at a quarter of its level while the effect plays, as the ratio below
    // checks.
    m.SetDucking(0.25f, 0.02f, 0.1f);
    m.Play(Sine(300.0f, 1.0f), {.loop = true, .bus = AudioBus::Music});
    const auto before = Mix(m, kRate / 10);
    // A silent effect, so what is heard is the music alone.
    engine::ClipPtr quiet =
        engine::MakeClip("quiet", kRate, 1, std::vector<float>(kRate / 5, 0.0f));
    m.Play(quiet, {.ducksMusic = true});
    // This stretch is 9600 frames, the exact length of the silent effect, so the next one starts
    // as the effect ends.
    const auto during = Mix(m, kRate / 5);
    const auto after = Mix(m, kRate / 2);
    const float full = Rms(before, 2400, 4800, 0);
    // Dividing by the level before the effect cancels the music's own loudness. Measuring starts
    // 50 ms in, after the drop has settled, and the recovery is measured from 250 ms on.
    EXPECT_NEAR(Rms(during, 2400, 9000, 0) / full, 0.25f, 0.02f);
    EXPECT_NEAR(Rms(after, 12000, 24000, 0) / full, 1.0f, 0.02f);
}

TEST(AudioMixerTest, ManyLoudVoicesStayWithinFullScale) {
    Mixer m(kRate);
    // Twenty full-scale sines from 200 to 903 Hz could add up to far more than 1.
    for (int i = 0; i < 20; ++i)
        m.Play(Sine(200.0f + 37.0f * i, 0.5f, 1.0f), {.volume = 1.0f});
    const auto out = Mix(m, kRate / 4);
    float peak = 0.0f;
    for (float s : out)
        peak = std::max(peak, std::fabs(s));
    EXPECT_LE(peak, 1.0f);
    // The lower bound rules out an output that stays in range only because everything was turned
    // down.
    EXPECT_GT(peak, 0.9f);
}

TEST(AudioMixerTest, WithoutADeviceSkippingKeepsTheStreamOnTheClock) {
    Mixer m(kRate);
    m.EnableStartLog(true);
    // Moves the clock to 1000 with nothing playing, so a start position counted from zero would be
    // noticed.
    m.Skip(1000);
    const auto a = m.Play(Sine(440.0f, 0.05f));
    // -1 means asked for but not started. The next advance begins at 1000 and starts the voice
    // there.
    EXPECT_EQ(m.StartSample(a), -1);
    m.Skip(800);
    EXPECT_EQ(m.StartSample(a), 1000);
    m.Skip(2400);  // 50 ms of clip: over
    EXPECT_FALSE(m.IsPlaying(a));
    const auto b = m.Play(Sine(440.0f, 0.05f));
    std::vector<float> out(1024);
    m.Render(out.data(), 512);
    // The skips add up to 1000 + 800 + 2400 = 4200, where this voice starts, and the 512 rendered
    // frames bring the clock to 4712.
    EXPECT_EQ(m.StartSample(b), 4200);
    EXPECT_EQ(m.SamplesRendered(), 4712);
}

TEST(AudioSynthTest, TonesHaveTheirPitchGlideAndLength) {
    std::vector<float> s;
    engine::AddTone(s, 1, kRate, {.wave = engine::Wave::Sine, .duration = 0.5f, .freq = 1000.0f});
    ASSERT_EQ(s.size(), static_cast<std::size_t>(kRate / 2));
    int crossings = 0;
    for (std::size_t i = 1; i < static_cast<std::size_t>(kRate / 10); ++i)
        if ((s[i - 1] < 0.0f) != (s[i] < 0.0f)) ++crossings;
    EXPECT_NEAR(crossings, 200, 2);  // 1 kHz over 0.1 s

    // A glide from 200 to 800 Hz: the last tenth is much faster than the first.
    std::vector<float> g;
    engine::AddTone(
        g, 1, kRate,
        {.wave = engine::Wave::Saw, .duration = 1.0f, .freq = 200.0f, .freqEnd = 800.0f});
    auto count = [&](std::size_t from, std::size_t to) {
        int n = 0;
        for (std::size_t i = from + 1; i < to; ++i)
            if ((g[i - 1] < 0.0f) != (g[i] < 0.0f)) ++n;
        return n;
    };
    // A linear glide averages about 230 Hz over the first tenth and 770 Hz over the last, a ratio
    // of about 3.3, so a factor of three leaves little slack.
    EXPECT_GT(count(kRate * 9 / 10, kRate), 3 * count(0, kRate / 10));

    // A tone that runs past the end of a loop continues at its start; the length stays.
    std::vector<float> loop(static_cast<std::size_t>(kRate), 0.0f);
    // The tone would end at 1.2 s, so its last 0.2 s lands at the start of the one-second loop.
    // The sample at 0.1 s must therefore be set, while the one at 0.5 s lies outside the tone.
    engine::AddTone(loop, 1, kRate, {.start = 0.9f, .duration = 0.3f, .freq = 440.0f}, true);
    EXPECT_EQ(loop.size(), static_cast<std::size_t>(kRate));
    EXPECT_NE(loop[kRate / 10], 0.0f);
    EXPECT_EQ(loop[kRate / 2], 0.0f);

    engine::Normalize(loop, 0.5f);
    float peak = 0.0f;
    for (float v : loop)
        peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.5f, 1e-5f);
}

}  // namespace
