// The mixer's cost for one frame at 60 fps with 16 voices playing (effects at varied pitches and
// a looping music track): what the game's side gives the mixer in a busy frame (a new sound and
// a pitch change on every voice), and mixing the frame's 800 stereo samples at 48 kHz. On a
// device the mixing runs on the audio thread; both together bound what one frame costs.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/audio/Synth.h"

namespace {

constexpr int kRate = 48000;
constexpr int kFrameSamples = kRate / 60;

engine::ClipPtr Clip(float hz, float seconds, int channels) {
    std::vector<float> s;
    engine::AddTone(
        s, channels, kRate,
        {.wave = engine::Wave::Triangle, .duration = seconds, .freq = hz, .decay = 1.0f});
    return engine::MakeClip("bench", kRate, channels, std::move(s));
}

struct Busy {
    engine::Mixer mixer{kRate};
    engine::ClipPtr effect = Clip(660.0f, 2.0f, 1);
    std::vector<engine::VoiceId> voices;
    Busy() {
        voices.push_back(
            mixer.Play(Clip(220.0f, 10.0f, 2),
                       {.volume = 0.5f, .loop = true, .bus = engine::AudioBus::Music}));
        for (int i = 0; i < 15; ++i)
            voices.push_back(mixer.Play(effect, {.volume = 0.3f,
                                                 .pitch = 0.8f + 0.05f * static_cast<float>(i),
                                                 .loop = true,
                                                 .ducksMusic = i == 0}));
    }
    // A busy frame of the game's side: a pitch change on every voice, and one effect ends as
    // a new one starts, so 16 voices keep playing.
    int frame = 0;
    void GameSide() {
        for (std::size_t i = 0; i < voices.size(); ++i)
            mixer.SetVoicePitch(voices[i], 0.9f + 0.01f * static_cast<float>((frame + i) % 20));
        engine::VoiceId& replaced = voices[1 + frame % 15];
        mixer.Stop(replaced, 0.0f);
        replaced = mixer.Play(effect, {.volume = 0.3f, .loop = true});
        ++frame;
    }
};

void BM_MixerGameSideFrame16Voices(benchmark::State& state) {
    Busy b;
    std::vector<float> out(kFrameSamples * 2);
    for (auto _ : state) {
        b.GameSide();
        // The commands are taken by the next block; skip it so they do not pile up (Skip applies
        // them without mixing, a small part of the time measured here).
        b.mixer.Skip(1);
    }
    benchmark::DoNotOptimize(out.data());
}
BENCHMARK(BM_MixerGameSideFrame16Voices)->Unit(benchmark::kMicrosecond);

void BM_MixerMixFrame16Voices(benchmark::State& state) {
    Busy b;
    std::vector<float> out(kFrameSamples * 2);
    b.mixer.Render(out.data(), kFrameSamples);
    for (auto _ : state) {
        b.mixer.Render(out.data(), kFrameSamples);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = b.mixer.PlayingCount();
}
BENCHMARK(BM_MixerMixFrame16Voices)->Unit(benchmark::kMicrosecond);

void BM_MixerWholeFrame16Voices(benchmark::State& state) {
    Busy b;
    std::vector<float> out(kFrameSamples * 2);
    for (auto _ : state) {
        b.GameSide();
        b.mixer.Render(out.data(), kFrameSamples);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = b.mixer.PlayingCount();
}
BENCHMARK(BM_MixerWholeFrame16Voices)->Unit(benchmark::kMicrosecond);

}  // namespace
