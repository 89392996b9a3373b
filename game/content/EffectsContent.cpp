/*
 * Turns the text of the effects file into one RaceEffectPresets, stopping with an error at the
 * first bad field. ParseEffects refuses unknown root keys, then hands each section to ReadBurst or
 * ReadKick, which check their own keys before reading values. A field read through Optional keeps
 * the default of its struct when the key is absent, so a file lists only what it changes.
 */
#include "game/content/EffectsContent.h"

#include <fmt/format.h>

#include "game/content/ContentField.h"
#include "game/race/RaceEffectPresets.h"

using contentfield::Field;

namespace {

// The limit holds for one burst or kick, not for an effect as a whole: 16 confetti bursts may
// together ask for 16000 particles.
constexpr int kMostParticles = 1000;

// A [least, most] pair; either bound may be the other.
void Range(const Field& f, const char* key, float& lo, float& hi, float least, float most) {
    auto v = f.Optional(key);
    if (!v) return;
    const glm::vec2 r = v->Vec2(least, most);
    // Equal ends pass, so [2, 2] gives a fixed value while [3, 2] is refused. lo and hi are
    // written only after this check.
    if (r.x > r.y)
        v->Fail(fmt::format("must not have its least above its most (is {})", v->raw().dump()));
    lo = r.x;
    hi = r.y;
}

void Number(const Field& f, const char* key, float& out, float lo, float hi) {
    if (auto v = f.Optional(key)) out = v->Float(lo, hi);
}

// Without withCount a "count" key is refused as unknown and b.count keeps its default.
engine::ParticleBurst ReadBurst(const Field& f, bool withCount) {
    if (withCount)
        f.OnlyKeys({"count", "colorA", "colorB", "direction", "spread", "speed", "size", "life",
                    "gravity", "drag", "grow", "unscaledTime"});
    else
        f.OnlyKeys({"colorA", "colorB", "direction", "spread", "speed", "size", "life", "gravity",
                    "drag", "grow", "unscaledTime"});
    engine::ParticleBurst b;
    if (withCount) b.count = static_cast<int>(f["count"].Int(1, kMostParticles));
    if (auto c = f.Optional("colorA")) b.colorA = c->Vec<4>(0.0f, 1.0f);
    if (auto c = f.Optional("colorB")) b.colorB = c->Vec<4>(0.0f, 1.0f);
    if (auto d = f.Optional("direction")) {
        b.direction = d->Vec3(-1.0f, 1.0f);
        // A single zero component is fine, so the squared length is tested instead: [0, 0.01, 0]
        // gives 0.0001 and passes, [0, 0, 0] fails. The vector is stored as written, not
        // normalised.
        if (glm::dot(b.direction, b.direction) < 1e-6f) d->Fail("must not be zero");
    }
    Number(f, "spread", b.spread, 0.0f, 1.0f);
    Range(f, "speed", b.speedMin, b.speedMax, 0.0f, 100.0f);
    // Size and life start above zero, unlike speed, so a file cannot ask for particles without
    // extent or lifetime.
    Range(f, "size", b.sizeMin, b.sizeMax, 0.001f, 10.0f);
    Range(f, "life", b.lifeMin, b.lifeMax, 0.01f, 30.0f);
    Number(f, "gravity", b.gravity, -100.0f, 100.0f);
    Number(f, "drag", b.drag, 0.0f, 100.0f);
    Number(f, "grow", b.grow, 0.0f, 100.0f);
    if (auto u = f.Optional("unscaledTime")) b.unscaledTime = u->Bool();
    return b;
}

// The pointer decides the accepted keys as well as the output: non-null makes "interval" a known
// key and stores it there, null makes it an unknown one.
RaceEffectPresets::DustKick ReadKick(const Field& f, float* interval) {
    if (interval)
        f.OnlyKeys({"count", "strength", "interval"});
    else
        f.OnlyKeys({"count", "strength"});
    RaceEffectPresets::DustKick k;
    k.count = static_cast<int>(f["count"].Int(1, kMostParticles));
    k.strength = f["strength"].Positive(100.0f);
    if (interval) *interval = f["interval"].Float(0.0f, 10.0f);
    return k;
}

}  // namespace

std::shared_ptr<const RaceEffectPresets> ParseEffects(const std::string& text,
                                                      const std::string& name) {
    const contentfield::Document d(text, name);
    const Field root = d.Root();
    root.OnlyKeys(
        {"about", "dust", "stepDust", "landingDust", "legSwapPuff", "coinSparkle", "winConfetti"});
    auto p = std::make_shared<RaceEffectPresets>();
    p->dust = ReadBurst(root["dust"], false);
    p->stepDust = ReadKick(root["stepDust"], &p->stepDustInterval);
    p->landingDust = ReadKick(root["landingDust"], nullptr);
    p->legSwapPuff = ReadBurst(root["legSwapPuff"], true);
    p->coinSparkle = ReadBurst(root["coinSparkle"], true);
    const Field confetti = root["winConfetti"];
    if (confetti.Size() > 16)
        confetti.Fail(fmt::format("holds at most 16 bursts (has {})", confetti.Size()));
    for (std::size_t i = 0; i < confetti.Size(); ++i)
        p->winConfetti.push_back(ReadBurst(confetti.At(i), true));
    return p;
}
