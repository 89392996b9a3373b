/*
 * Builds the SoundRecipes for the game's effects and music from one JSON text, stopping at the
 * first bad field. ParseSounds reads the effects into slots ordered by kSoundEffectNames, then the
 * instruments, the moods and last the list of level moods, which refers to moods by name. ReadTone
 * serves both effects and instruments, so a tone has the same fields and limits in either.
 * Optional fields that are absent keep the defaults of their structs.
 */
#include "game/content/SoundContent.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "game/content/ContentField.h"

using contentfield::Field;

namespace {

// Sets out from the field's key when the key is there.
void Number(const Field& f, const char* key, float& out, float lo, float hi) {
    if (auto v = f.Optional(key)) out = v->Float(lo, hi);
}

// No field is required here, so an empty object is a valid tone made of defaults alone.
engine::Tone ReadTone(const Field& f) {
    f.OnlyKeys({"wave", "start", "duration", "freq", "freqEnd", "attack", "decay", "release",
                "gain", "pan", "fmRatio", "fmIndex", "vibratoHz", "vibratoCents", "lowpass",
                "highpass", "duty", "seed"});
    engine::Tone t;
    if (auto w = f.Optional("wave")) {
        static const std::pair<const char*, engine::Wave> kWaves[] = {
            {"sine", engine::Wave::Sine},
            {"triangle", engine::Wave::Triangle},
            {"square", engine::Wave::Square},
            {"saw", engine::Wave::Saw},
            {"noise", engine::Wave::Noise}};
        const std::string name = w->String();
        // The search compares text with text, since name is a std::string; the names in the error
        // below must be kept in step with the table.
        auto it = std::find_if(std::begin(kWaves), std::end(kWaves),
                               [&](const auto& p) { return name == p.first; });
        if (it == std::end(kWaves))
            w->Fail("must be one of sine, triangle, square, saw, noise (is \"" + name + "\")");
        t.wave = it->second;
    }
    Number(f, "start", t.start, 0.0f, 60.0f);
    // The duration must be above zero, while attack, decay and release may each be 0. Nothing here
    // compares them with the duration.
    Number(f, "duration", t.duration, 0.001f, 60.0f);
    Number(f, "freq", t.freq, 1.0f, 20000.0f);
    Number(f, "freqEnd", t.freqEnd, 0.0f, 20000.0f);
    Number(f, "attack", t.attack, 0.0f, 10.0f);
    Number(f, "decay", t.decay, 0.0f, 60.0f);
    Number(f, "release", t.release, 0.0f, 10.0f);
    Number(f, "gain", t.gain, 0.0f, 4.0f);
    Number(f, "pan", t.pan, -1.0f, 1.0f);
    Number(f, "fmRatio", t.fmRatio, 0.0f, 32.0f);
    Number(f, "fmIndex", t.fmIndex, 0.0f, 32.0f);
    Number(f, "vibratoHz", t.vibratoHz, 0.0f, 50.0f);
    Number(f, "vibratoCents", t.vibratoCents, 0.0f, 1200.0f);
    Number(f, "lowpass", t.lowpass, 0.0f, 24000.0f);
    Number(f, "highpass", t.highpass, 0.0f, 24000.0f);
    // Keeps clear of 0 and 1, where a pulse wave would stay at one level and have no tone.
    Number(f, "duty", t.duty, 0.05f, 0.95f);
    // Zero is refused as a seed, and the upper bound of 2^30 fits both int and the 32-bit field,
    // so the cast loses nothing.
    if (auto s = f.Optional("seed")) t.seed = static_cast<std::uint32_t>(s->Int(1, 1 << 30));
    return t;
}

// A 16-step pattern of the given step characters; empty when the key is absent.
std::string ReadPattern(const Field& f, const char* key, const char* allowed) {
    auto p = f.Optional(key);
    if (!p) return {};
    const std::string s = p->String();
    // An absent key has already returned, so an empty text in the file fails here with "has 0". A
    // valid pattern such as "x...x...x...x..." marks steps 0, 4, 8 and 12.
    if (s.size() != 16) p->Fail(fmt::format("must have 16 steps (has {})", s.size()));
    for (char c : s)
        if (!std::strchr(allowed, c))
            p->Fail(fmt::format("steps are one of \"{}\" (found '{}')", allowed, c));
    return s;
}

}  // namespace

std::shared_ptr<const SoundRecipes> ParseSounds(const std::string& text, const std::string& name) {
    const contentfield::Document d(text, name);
    const Field root = d.Root();
    root.OnlyKeys({"about", "sampleRate", "effects", "music"});
    auto r = std::make_shared<SoundRecipes>();
    r->sampleRate = static_cast<int>(root["sampleRate"].Int(8000, 192000));

    const Field effects = root["effects"];
    effects.RequireObject();
    // This pass only refuses names outside kSoundEffectNames; the loop below then reads the known
    // ones.
    for (auto it = effects.raw().begin(); it != effects.raw().end(); ++it)
        if (std::find(kSoundEffectNames.begin(), kSoundEffectNames.end(), it.key()) ==
            kSoundEffectNames.end())
            effects[it.key().c_str()].Fail("is not a known field");
    for (std::size_t i = 0; i < kSoundEffectNames.size(); ++i) {
        // Follows the order of kSoundEffectNames, not of the file, so slot i in r->effects belongs
        // to name i. Reordering that list moves the recipes with it.
        const Field e = effects[kSoundEffectNames[i]];
        e.OnlyKeys({"volume", "pitchVariation", "ducksMusic", "tones"});
        // A reference into the recipes, so the values are written in place over the slot's
        // defaults.
        SoundEffectRecipe& out = r->effects[i];
        Number(e, "volume", out.volume, 0.0f, 1.0f);
        Number(e, "pitchVariation", out.pitchVariation, 0.0f, 0.5f);
        if (auto duck = e.Optional("ducksMusic")) out.ducksMusic = duck->Bool();
        const Field tones = e["tones"];
        if (tones.Size() == 0) tones.Fail("must hold at least one tone");
        for (std::size_t k = 0; k < tones.Size(); ++k)
            out.tones.push_back(ReadTone(tones.At(k)));
    }

    const Field music = root["music"];
    music.OnlyKeys({"volume", "levelMoods", "instruments", "moods"});
    Number(music, "volume", r->musicVolume, 0.0f, 1.0f);
    const Field instruments = music["instruments"];
    instruments.OnlyKeys({"bass", "pad", "arp", "kick", "snare", "hat"});
    // Walks the instruments the file has, and OnlyKeys has limited them to the six names above.
    // One that is left out gets no entry in r->instruments, so a lookup must allow for that.
    for (auto it = instruments.raw().begin(); it != instruments.raw().end(); ++it) {
        const Field inst = instruments[it.key().c_str()];
        inst.OnlyKeys({"tone", "steps", "octave", "echoSteps", "echoFeedback"});
        MusicInstrument m;
        m.tone = ReadTone(inst["tone"]);
        if (auto steps = inst.Optional("steps")) m.steps = static_cast<int>(steps->Int(0, 16));
        if (auto octave = inst.Optional("octave")) m.octave = static_cast<int>(octave->Int(-4, 4));
        if (auto echo = inst.Optional("echoSteps"))
            m.echoSteps = static_cast<int>(echo->Int(0, 16));
        // The cap keeps the value under 1, the point from which a feedback echo no longer fades:
        // at 0.9 successive repeats have 0.9, 0.81 and 0.729 of the level.
        Number(inst, "echoFeedback", m.echoFeedback, 0.0f, 0.9f);
        r->instruments[it.key()] = m;
    }
    // Must be read before levelMoods, whose names are checked against r->moods.
    const Field moods = music["moods"];
    moods.RequireObject();
    if (moods.raw().empty()) moods.Fail("must name at least one mood");
    for (auto it = moods.raw().begin(); it != moods.raw().end(); ++it) {
        const Field m = moods[it.key().c_str()];
        m.OnlyKeys({"bpm", "root", "chords", "bass", "arp", "kick", "snare", "hat"});
        MusicMood mood;
        mood.bpm = m["bpm"].Float(40.0f, 240.0f);
        // With chord offsets of -24 to 24, the root plus an offset stays between 0 and 120.
        mood.root = static_cast<int>(m["root"].Int(24, 96));
        const Field chords = m["chords"];
        if (chords.Size() == 0 || chords.Size() > 16) chords.Fail("must hold 1 to 16 chords");
        for (std::size_t k = 0; k < chords.Size(); ++k) {
            const Field c = chords.At(k);
            // A chord is a pair of mixed types, so its length is checked before its elements are
            // read: [5, "minor"] gives offset 5 with minor set, [0, "major"] gives offset 0
            // without it.
            if (c.Size() != 2) c.Fail("must be [semitones, \"major\" or \"minor\"]");
            MusicMood::Chord chord;
            chord.offset = static_cast<int>(c.At(0).Int(-24, 24));
            const std::string quality = c.At(1).String();
            if (quality != "major" && quality != "minor")
                c.At(1).Fail("must be \"major\" or \"minor\" (is \"" + quality + "\")");
            chord.minor = quality == "minor";
            mood.chords.push_back(chord);
        }
        // The five patterns are optional and stay empty when absent. The arp takes the digits 0 to
        // 3 where the others take x, as in "0.1.2.3.0.1.2.3.".
        mood.bass = ReadPattern(m, "bass", "x.");
        mood.arp = ReadPattern(m, "arp", "0123.");
        mood.kick = ReadPattern(m, "kick", "x.");
        mood.snare = ReadPattern(m, "snare", "x.");
        mood.hat = ReadPattern(m, "hat", "x.");
        r->moods[it.key()] = mood;
    }
    const Field levelMoods = music["levelMoods"];
    // Order and repeats are kept, so one mood may be listed several times; an empty list passes
    // too.
    for (std::size_t k = 0; k < levelMoods.Size(); ++k) {
        const Field item = levelMoods.At(k);
        const std::string mood = item.String();
        if (!r->moods.contains(mood)) item.Fail("names no mood of music.moods (\"" + mood + "\")");
        r->levelMoods.push_back(mood);
    }
    return r;
}
