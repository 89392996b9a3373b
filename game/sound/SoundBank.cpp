/*
 * Builds the game's sounds from recipes instead of loading recordings. The constructor makes the
 * short effects at once, while Music starts a loop on the first request for its mood and returns
 * null until the clip is ready. Each loop is kept as a shared future in music_, so later requests
 * reuse it. MakeMusic lays the notes of a mood into one stereo buffer, adds the echoes and levels
 * the result; it works from its arguments, which lets it run on a worker.
 */
#include "game/sound/SoundBank.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>

namespace {

// Where the music loops are made: on a worker, or on the main thread where there are no threads
// (the browser's wasm without shared memory).
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr std::launch kMusicLaunch = std::launch::deferred;
#else
constexpr std::launch kMusicLaunch = std::launch::async;
#endif

// Chord tones in semitones above the chord's root: root, third, fifth, octave.
std::array<int, 4> ChordTones(const MusicMood::Chord& c) {
    // The third lies three semitones up in a minor chord and four in a major one.
    return {0, c.minor ? 3 : 4, 7, 12};
}

// Null means the recipes have no such instrument, and MakeMusic then leaves its part out.
const MusicInstrument* Instrument(const SoundRecipes& r, const char* name) {
    auto it = r.instruments.find(name);
    return it == r.instruments.end() ? nullptr : &it->second;
}

}  // namespace

SoundBank::SoundBank(std::shared_ptr<const SoundRecipes> recipes) : recipes_(std::move(recipes)) {
    // The index doubles as the SoundEffect value, so effects_ is in the order of the enum.
    for (std::size_t i = 0; i < effects_.size(); ++i)
        effects_[i] = MakeEffect(*recipes_, static_cast<SoundEffect>(i));
}

// Deferred loops are passed over, because waiting on one would compute it just to throw it away.
SoundBank::~SoundBank() {
    // A loop still being made finishes before the recipes it reads go.
    for (auto& [mood, future] : music_)
        if (future.valid() &&
            future.wait_for(std::chrono::seconds(0)) != std::future_status::deferred)
            future.wait();
}

std::string SoundBank::MoodOfLevel(int level) const {
    const auto& moods = recipes_->levelMoods;
    if (moods.empty() || level < 1) return {};
    // Levels count from 1 and the moods repeat: with three moods, level 5 gives index 4 % 3 = 1,
    // the second mood.
    return moods[static_cast<std::size_t>(level - 1) % moods.size()];
}

namespace {
// One switch for every bank in the program, atomic so that it can be set from any thread.
std::atomic<bool> musicWaits{false};
}  // namespace

void SoundBank::SetMusicWaits(bool on) {
    musicWaits = on;
}

engine::ClipPtr SoundBank::Music(const std::string& mood) {
    if (!recipes_->moods.contains(mood)) return nullptr;
    auto it = music_.find(mood);
    if (it == music_.end()) {
        // The task holds its own reference to the recipes and its own copy of the name, as it can
        // outlive this call.
        std::shared_ptr<const SoundRecipes> recipes = recipes_;
        it = music_
                 .emplace(mood, std::async(kMusicLaunch,
                                           [recipes, mood] { return MakeMusic(*recipes, mood); })
                                    .share())
                 .first;
        // Without a worker the loop is made at the next ask, a frame later than this one.
        if (kMusicLaunch == std::launch::deferred && !musicWaits) return nullptr;
    }
    // On a deferred future this wait runs the job on the calling thread, so the clip is ready
    // below in either launch mode.
    if (musicWaits) it->second.wait();
    // A zero timeout asks for the state without blocking.
    const std::future_status status = it->second.wait_for(std::chrono::seconds(0));
    if (status == std::future_status::timeout) return nullptr;
    return it->second.get();  // ready, or deferred: made here and now
}

engine::ClipPtr SoundBank::WaitForMusic(const std::string& mood) {
    // The first call starts the loop if need be. The contains check keeps an unknown mood from
    // being inserted by operator[] as an invalid future.
    if (!Music(mood) && music_.contains(mood)) music_[mood].wait();
    return Music(mood);
}

engine::ClipPtr SoundBank::MakeEffect(const SoundRecipes& recipes, SoundEffect e) {
    const SoundEffectRecipe& recipe = recipes.effects[static_cast<std::size_t>(e)];
    std::vector<float> samples;
    for (const engine::Tone& tone : recipe.tones)
        engine::AddTone(samples, 1, recipes.sampleRate, tone);
    engine::Normalize(samples, 0.9f);
    return engine::MakeClip(kSoundEffectNames[static_cast<std::size_t>(e)], recipes.sampleRate, 1,
                            std::move(samples));
}

engine::ClipPtr SoundBank::MakeMusic(const SoundRecipes& recipes, const std::string& moodName) {
    // at() throws for an unknown mood; Music checks the name before it starts the job.
    const MusicMood& mood = recipes.moods.at(moodName);
    const int rate = recipes.sampleRate;
    // At 120 bpm a step lasts 0.125 s and a bar of sixteen steps 2 s.
    const float step = 60.0f / mood.bpm / 4.0f;  // a sixteenth
    const float bar = step * 16.0f;
    // The chords are played through twice, the second time with the arpeggio an octave higher.
    const int passes = 2;
    const std::size_t bars = mood.chords.size() * passes;
    // Left and right samples alternate, hence the doubling. Four chords at 120 bpm make 8 bars or
    // 16 s, which at a rate of 44100 is 705600 frames and 1411200 floats.
    std::vector<float> samples(static_cast<std::size_t>(bars * bar * rate) * 2, 0.0f);

    const MusicInstrument* bass = Instrument(recipes, "bass");
    const MusicInstrument* pad = Instrument(recipes, "pad");
    const MusicInstrument* arp = Instrument(recipes, "arp");
    const MusicInstrument* kick = Instrument(recipes, "kick");
    const MusicInstrument* snare = Instrument(recipes, "snare");
    const MusicInstrument* hat = Instrument(recipes, "hat");

    // Instruments with an echo play into a buffer of their own, which is mixed in with its
    // repeats at the end.
    std::map<const MusicInstrument*, std::vector<float>> echoed;
    auto note = [&](const MusicInstrument& inst, float start, float midi, float pan, float length) {
        engine::Tone t = inst.tone;
        t.start = start;
        t.freq = engine::NoteFrequency(midi + 12.0f * inst.octave);
        // Scales the end pitch with the start pitch so that a glide keeps its interval: a tone
        // from 200 to 100 played at 300 ends at 150. It needs the new t.freq set just above.
        if (t.freqEnd > 0.0f) t.freqEnd = t.freqEnd * t.freq / inst.tone.freq;
        if (length > 0.0f) t.duration = length;
        t.pan = pan;
        if (inst.echoSteps > 0 && inst.echoFeedback > 0.0f) {
            auto& own = echoed[&inst];
            // Same length as the main buffer, because the mixing loop below uses one frame count
            // for both.
            if (own.empty()) own.assign(samples.size(), 0.0f);
            engine::AddTone(own, 2, rate, t, true);
        } else {
            engine::AddTone(samples, 2, rate, t, true);
        }
    };
    auto drum = [&](const MusicInstrument* inst, const std::string& pattern, float barStart) {
        if (!inst) return;
        // Patterns are read up to sixteen steps, one bar; a shorter one leaves the rest silent, as
        // does any character but 'x'.
        for (std::size_t s = 0; s < pattern.size() && s < 16; ++s)
            if (pattern[s] == 'x') {
                // Drums keep the pitch, pan and length of their recipe; just the start time is
                // set.
                engine::Tone t = inst->tone;
                t.start = barStart + step * static_cast<float>(s);
                engine::AddTone(samples, 2, rate, t, true);
            }
    };

    for (std::size_t b = 0; b < bars; ++b) {
        const MusicMood::Chord& chord = mood.chords[b % mood.chords.size()];
        const int pass = static_cast<int>(b / mood.chords.size());
        const float barStart = bar * static_cast<float>(b);
        const float root = static_cast<float>(mood.root + chord.offset);
        const auto tones = ChordTones(chord);
        if (pad) {
            const float pans[3] = {-0.3f, 0.0f, 0.3f};
            // The pad plays root, third and fifth, and sounds past the bar line by its release
            // time, so it overlaps the next chord.
            for (int i = 0; i < 3; ++i)
                note(*pad, barStart, root + tones[i], pans[i], bar + pad->tone.release);
        }
        if (bass)
            for (std::size_t s = 0; s < mood.bass.size() && s < 16; ++s)
                if (mood.bass[s] == 'x')
                    note(*bass, barStart + step * s, root, 0.0f, step * std::max(1, bass->steps));
        if (arp)
            for (std::size_t s = 0; s < mood.arp.size() && s < 16; ++s) {
                const char c = mood.arp[s];
                // Digits 0 to 3 pick a chord tone and anything else is a rest. A '2' in the second
                // pass is 7 + 12 = 19 semitones above the root.
                if (c < '0' || c > '3') continue;
                // The side changes every two steps: steps 0 and 1 at -0.35, steps 2 and 3 at 0.35.
                const float pan = (s / 2) % 2 == 0 ? -0.35f : 0.35f;
                note(*arp, barStart + step * s, root + tones[c - '0'] + 12.0f * pass, pan,
                     step * std::max(1, arp->steps) + arp->tone.decay * 2.0f);
            }
        drum(kick, mood.kick, barStart);
        drum(snare, mood.snare, barStart);
        drum(hat, mood.hat, barStart);
    }
    // Each repeat comes echoSteps later, quieter by the feedback, with left and right swapped;
    // the loop wraps, so the echo of the last notes falls at the start.
    const std::size_t frames = samples.size() / 2;
    for (const auto& [inst, own] : echoed) {
        // With a step of 0.125 s, two echo steps and a rate of 44100 the delay is 11025 frames. A
        // mood without chords has zero frames but also no echoed notes, so this remainder is not
        // reached then.
        const std::size_t delay =
            static_cast<std::size_t>(std::lround(step * inst->echoSteps * rate)) % frames;
        float gain = 1.0f;
        // Repeat 0 is the note itself at full gain, so at most three echoes follow. A feedback of
        // 0.25 gives gains 1, 0.25 and 0.0625, then stops because 0.0156 is under the limit.
        for (int repeat = 0; repeat < 4 && gain > 0.02f; ++repeat) {
            const std::size_t shift = delay * static_cast<std::size_t>(repeat) % frames;
            const bool swap = repeat % 2 == 1;
            for (std::size_t i = 0; i < frames; ++i) {
                const std::size_t j = (i + shift) % frames;
                // Reads from the instrument's own buffer, not the mix, so that echoes are not
                // echoed again.
                samples[j * 2] += gain * own[i * 2 + (swap ? 1 : 0)];
                samples[j * 2 + 1] += gain * own[i * 2 + (swap ? 0 : 1)];
            }
            gain *= inst->echoFeedback;
        }
    }
    // Levelled after the echoes are mixed in, since they add to the loudness.
    engine::Normalize(samples, 0.9f);
    return engine::MakeClip("music " + moodName, rate, 2, std::move(samples));
}
