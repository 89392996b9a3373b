/*
 * Draws all its random numbers from one shared xoshiro256** state, so a given seed replays the
 * same stream of bits. The range, float and point functions all go through NextBits, which moves
 * the state on by one step. An extra draw anywhere therefore changes what every later caller gets.
 */
#include "engine/time/Random.h"

#include <cmath>

namespace engine {
namespace {

// xoshiro256** seeded through splitmix64: fast, and the same on every machine.
struct State {
    std::uint64_t s[4];
    std::uint64_t seed;
};

std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

State Make(std::uint64_t seed) {
    State st{};
    st.seed = seed;
    std::uint64_t x = seed;
    // Four successive SplitMix outputs all differ, so the state is not all zero even for seed 0;
    // xoshiro would yield zeros for ever from an all-zero state.
    for (auto& v : st.s)
        v = SplitMix(x);
    return st;
}

State g_state = Make(0x1A2B3C4Dull);

// Needs k from 1 to 63, since shifting by 64 bits is undefined.
std::uint64_t Rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

void Random::Seed(std::uint64_t seed) {
    g_state = Make(seed);
}
std::uint64_t Random::CurrentSeed() {
    return g_state.seed;
}

std::uint64_t Random::NextBits() {
    auto& s = g_state.s;
    const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
    // Taken before the xors below overwrite s[1].
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened to 64 bits first, because the difference of two ints can overflow an int.
    const std::uint64_t span =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps the draw uniform.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    // With a span of 10, UINT64_MAX % span is 5, so the top 6 values are drawn again and each
    // remainder stays equally likely.
    std::uint64_t r;
    do {
        r = NextBits();
    } while (r >= limit);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(r % span));
}

float Random::value() {
    // 24 random bits over 2^24 - 1 steps, so both 0 and 1 can come out.
    const std::uint32_t bits = static_cast<std::uint32_t>(NextBits() >> 40);
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1u);
}

float Random::Range(float minInclusive, float maxInclusive) {
    const float t = value();
    return minInclusive + (maxInclusive - minInclusive) * t;
}

// Redraws from the enclosing cube until a point lands in the ball, about 1.9 tries on average, so
// the number of draws used varies.
glm::vec3 Random::insideUnitSphere() {
    for (;;) {
        glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

glm::vec2 Random::insideUnitCircle() {
    for (;;) {
        glm::vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

}  // namespace engine
