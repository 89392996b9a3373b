/*
 * Turns the text of the sounds file into a SoundRecipes value and refuses a file with unknown,
 * missing or out-of-range fields. ParseSounds walks the document from the root down, using small
 * At cursors that pair each JSON value with its path, so that an error can name the exact field.
 * The first problem found throws ContentError, so no half-filled recipe is returned. Optional
 * fields that are absent keep the defaults of the recipe structs. Moods are read before the level
 * list, because that list is checked against them.
 */
#include "game/scenes/SoundContent.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

#include "game/scenes/ContentLoader.h"

using nlohmann::json;

namespace {

// A value of the sounds file with its path, for "file: field: problem" errors.
struct At {
    // The value and the file name are only referenced, so a cursor must not outlive the parsed
    // document or the name string.
    const json& v;
    const std::string& file;
    // Dotted keys with list positions, such as music.instruments.bass.tone.freq or tones[0]; empty
    // at the root, where Child leaves out the leading dot.
    std::string path;

    [[noreturn]] void Fail(const std::string& problem) const {
        throw ContentError(file, path, problem);
    }
    // Throws the JSON library's own exception when the key is absent, so callers first check with
    // contains, take the key from an iterator, or go through Required.
    At Child(const std::string& key) const {
        return {v.at(key), file, path.empty() ? key : path + "." + key};
    }
    At Item(std::size_t i) const { return {v.at(i), file, fmt::format("{}[{}]", path, i)}; }
    const json& Object(std::initializer_list<const char*> known) const {
        return Object(std::vector<const char*>(known));
    }
    // Fails on a key outside the known list, so that a misspelt optional field such as "lowpas" is
    // reported and not silently replaced by its default. Comparing a std::string with the pointer
    // compares the text.
    const json& Object(const std::vector<const char*>& known) const {
        if (!v.is_object()) Fail("must be an object");
        for (auto it = v.begin(); it != v.end(); ++it)
            if (std::none_of(known.begin(), known.end(),
                             [&](const char* k) { return it.key() == k; }))
                Child(it.key()).Fail("is not a known field");
        return v;
    }
    At Required(const char* key) const {
        // An absent field has no value to point at, so the cursor for the error borrows the
        // parent's value and only its path names the field.
        if (!v.is_object() || !v.contains(key))
            At{v, file, path.empty() ? key : path + "." + key}.Fail("is missing");
        return Child(key);
    }
    float Number(float lo, float hi) const {
        if (!v.is_number()) Fail("must be a number");
        const double d = v.get<double>();
        // NaN would pass both comparisons, hence the separate test for finite numbers. The range
        // is checked on the double, before it is narrowed to float.
        if (!std::isfinite(d) || d < lo || d > hi)
            Fail(fmt::format("must be between {} and {} (is {})", lo, hi, d));
        return static_cast<float>(d);
    }
    int Whole(int lo, int hi) const {
        // The test is on the stored JSON type, so 2.0 is refused although its value is whole.
        if (!v.is_number_integer()) Fail("must be a whole number");
        // Read as long long so that a number such as 3000000000 is reported as too large and not
        // squeezed into an int first.
        const long long n = v.get<long long>();
        if (n < lo || n > hi) Fail(fmt::format("must be between {} and {} (is {})", lo, hi, n));
        return static_cast<int>(n);
    }
    std::string Text() const {
        if (!v.is_string()) Fail("must be a text");
        return v.get<std::string>();
    }
    // Both a type check and the length. An empty list passes, so callers that need entries test
    // for 0 themselves.
    std::size_t List() const {
        if (!v.is_array()) Fail("must be a list");
        return v.size();
    }
    void Number(const char* key, float& out, float lo, float hi) const {
        // When the key is absent, out keeps the value it had, which is how the struct defaults
        // survive.
        if (v.contains(key)) out = Child(key).Number(lo, hi);
    }
};

engine::Tone ReadTone(const At& a) {
    // Keep this list in step with the reads below: a field that is read but not listed here is
    // rejected as unknown.
    a.Object({"wave", "start", "duration", "freq", "freqEnd", "attack", "decay", "release", "gain",
              "pan", "fmRatio", "fmIndex", "vibratoHz", "vibratoCents", "lowpass", "highpass",
              "duty", "seed"});
    engine::Tone t;
    if (a.v.contains("wave")) {
        const At w = a.Child("wave");
        const std::string name = w.Text();
        // The error text below repeats these names by hand, so a new wave has to be added in both
        // places.
        static const std::pair<const char*, engine::Wave> kWaves[] = {
            {"sine", engine::Wave::Sine},
            {"triangle", engine::Wave::Triangle},
            {"square", engine::Wave::Square},
            {"saw", engine::Wave::Saw},
            {"noise", engine::Wave::Noise}};
        auto it = std::find_if(std::begin(kWaves), std::end(kWaves),
                               [&](const auto& p) { return name == p.first; });
        if (it == std::end(kWaves))
            w.Fail("must be one of sine, triangle, square, saw, noise (is \"" + name + "\")");
        t.wave = it->second;
    }
    a.Number("start", t.start, 0.0f, 60.0f);
    a.Number("duration", t.duration, 0.001f, 60.0f);
    a.Number("freq", t.freq, 1.0f, 20000.0f);
    a.Number("freqEnd", t.freqEnd, 0.0f, 20000.0f);
    a.Number("attack", t.attack, 0.0f, 10.0f);
    a.Number("decay", t.decay, 0.0f, 60.0f);
    a.Number("release", t.release, 0.0f, 10.0f);
    a.Number("gain", t.gain, 0.0f, 4.0f);
    a.Number("pan", t.pan, -1.0f, 1.0f);
    a.Number("fmRatio", t.fmRatio, 0.0f, 32.0f);
    a.Number("fmIndex", t.fmIndex, 0.0f, 32.0f);
    a.Number("vibratoHz", t.vibratoHz, 0.0f, 50.0f);
    a.Number("vibratoCents", t.vibratoCents, 0.0f, 1200.0f);
    a.Number("lowpass", t.lowpass, 0.0f, 24000.0f);
    a.Number("highpass", t.highpass, 0.0f, 24000.0f);
    a.Number("duty", t.duty, 0.05f, 0.95f);
    // The range ends at 1073741824, which fits an int, and starts at 1, so the cast to unsigned
    // keeps the value.
    if (a.v.contains("seed"))
        t.seed = static_cast<std::uint32_t>(a.Child("seed").Whole(1, 1 << 30));
    return t;
}

std::string ReadPattern(const At& a, const char* key, const char* allowed) {
    // A missing pattern gives an empty string, so users of a mood must expect a length of either 0
    // or 16. For a kick, "x...x...x...x..." is accepted, while the same text without its last dot
    // fails with "has 15".
    if (!a.v.contains(key)) return {};
    const At p = a.Child(key);
    const std::string s = p.Text();
    if (s.size() != 16) p.Fail(fmt::format("must have 16 steps (has {})", s.size()));
    for (char c : s)
        if (!std::strchr(allowed, c))
            p.Fail(fmt::format("steps are one of \"{}\" (found '{}')", allowed, c));
    return s;
}

}  // namespace

std::shared_ptr<const SoundRecipes> ParseSounds(const std::string& text, const std::string& name) {
    const json doc = ParseContentJson(text, name);
    auto r = std::make_shared<SoundRecipes>();
    const At root{doc, name, ""};
    root.Object({"about", "sampleRate", "effects", "music"});
    r->sampleRate = root.Required("sampleRate").Whole(8000, 192000);

    const At effects = root.Required("effects");
    // The same name table serves as the list of known keys and, in the loop, of required ones, so
    // the file must define exactly these effects.
    effects.Object(std::vector<const char*>(kSoundEffectNames.begin(), kSoundEffectNames.end()));
    for (std::size_t i = 0; i < kSoundEffectNames.size(); ++i) {
        const At e = effects.Required(kSoundEffectNames[i]);
        e.Object({"volume", "pitchVariation", "ducksMusic", "tones"});
        // Recipes are stored by position in the name table, whatever order the file uses, so
        // effects[i] belongs to kSoundEffectNames[i].
        SoundEffectRecipe& out = r->effects[i];
        e.Number("volume", out.volume, 0.0f, 1.0f);
        e.Number("pitchVariation", out.pitchVariation, 0.0f, 0.5f);
        if (e.v.contains("ducksMusic")) {
            const At d = e.Child("ducksMusic");
            if (!d.v.is_boolean()) d.Fail("must be true or false");
            out.ducksMusic = d.v.get<bool>();
        }
        const At tones = e.Required("tones");
        if (tones.List() == 0) tones.Fail("must hold at least one tone");
        for (std::size_t k = 0; k < tones.List(); ++k)
            out.tones.push_back(ReadTone(tones.Item(k)));
    }

    const At music = root.Required("music");
    music.Object({"volume", "levelMoods", "instruments", "moods"});
    music.Number("volume", r->musicVolume, 0.0f, 1.0f);
    const At instruments = music.Required("instruments");
    // These are the instrument names allowed, but none is required: the map holds just those the
    // file defines, and a lookup may find nothing.
    instruments.Object({"bass", "pad", "arp", "kick", "snare", "hat"});
    for (auto it = instruments.v.begin(); it != instruments.v.end(); ++it) {
        const At inst = instruments.Child(it.key());
        inst.Object({"tone", "steps", "octave"});
        MusicInstrument m;
        m.tone = ReadTone(inst.Required("tone"));
        if (inst.v.contains("steps")) m.steps = inst.Child("steps").Whole(0, 16);
        if (inst.v.contains("octave")) m.octave = inst.Child("octave").Whole(-4, 4);
        r->instruments[it.key()] = m;
    }
    const At moods = music.Required("moods");
    // Mood names are free, so the known-field check does not apply here; the object only has to
    // hold at least one mood.
    if (!moods.v.is_object() || moods.v.empty()) moods.Fail("must be an object of moods");
    for (auto it = moods.v.begin(); it != moods.v.end(); ++it) {
        const At m = moods.Child(it.key());
        m.Object({"bpm", "root", "chords", "bass", "arp", "kick", "snare", "hat"});
        MusicMood mood;
        mood.bpm = m.Required("bpm").Number(40.0f, 240.0f);
        mood.root = m.Required("root").Whole(24, 96);
        const At chords = m.Required("chords");
        if (chords.List() == 0 || chords.List() > 16) chords.Fail("must hold 1 to 16 chords");
        for (std::size_t k = 0; k < chords.List(); ++k) {
            const At c = chords.Item(k);
            // Each chord is a pair: [5, "minor"] becomes offset 5 with minor set to true.
            if (c.List() != 2) c.Fail("must be [semitones, \"major\" or \"minor\"]");
            MusicMood::Chord chord;
            chord.offset = c.Item(0).Whole(-24, 24);
            const std::string quality = c.Item(1).Text();
            if (quality != "major" && quality != "minor")
                c.Item(1).Fail("must be \"major\" or \"minor\" (is \"" + quality + "\")");
            chord.minor = quality == "minor";
            mood.chords.push_back(chord);
        }
        mood.bass = ReadPattern(m, "bass", "x.");
        mood.arp = ReadPattern(m, "arp", "0123.");
        mood.kick = ReadPattern(m, "kick", "x.");
        mood.snare = ReadPattern(m, "snare", "x.");
        mood.hat = ReadPattern(m, "hat", "x.");
        r->moods[it.key()] = mood;
    }
    const At levelMoods = music.Required("levelMoods");
    for (std::size_t k = 0; k < levelMoods.List(); ++k) {
        const At item = levelMoods.Item(k);
        const std::string mood = item.Text();
        // Needs the moods map filled above. The same mood may be listed repeatedly, order is kept,
        // and an empty list is accepted.
        if (!r->moods.contains(mood)) item.Fail("names no mood of music.moods (\"" + mood + "\")");
        r->levelMoods.push_back(mood);
    }
    return r;
}
