// The engine and plain Bullet doing the same thing, timed in alternating rounds
// of one run (engine first in even rounds, Bullet first in odd ones), so that a
// busy machine slows both alike. Each callable does one go and returns its
// microseconds.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace bench_alternating {

using Clock = std::chrono::steady_clock;

inline double Micros(Clock::time_point since) {
    return std::chrono::duration<double, std::micro>(Clock::now() - since).count();
}

inline double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

struct Result {
    std::vector<double> engine, bullet;              // every go
    std::vector<double> engineRounds, bulletRounds;  // median of each round
    std::vector<double> ratios;                      // engine / Bullet, per round

    // "engine 15.6 us [14.1..17.1]  bullet 16.0 us [13.5..20.3]  ratio 0.977
    // [0.813..1.149]": medians of all goes, and the 10th to 90th percentile of
    // the round medians and ratios.
    std::string Describe() const {
        const double e = Percentile(engine, 0.5), b = Percentile(bullet, 0.5);
        char line[256];
        std::snprintf(line, sizeof line,
                      "engine %7.1f us [%6.1f..%6.1f]  bullet %7.1f us [%6.1f..%6.1f]  "
                      "ratio %.3f [%.3f..%.3f]",
                      e, Percentile(engineRounds, 0.1), Percentile(engineRounds, 0.9), b,
                      Percentile(bulletRounds, 0.1), Percentile(bulletRounds, 0.9),
                      b > 0 ? e / b : 0.0, Percentile(ratios, 0.1), Percentile(ratios, 0.9));
        return line;
    }
};

template <typename Engine, typename Bullet>
Result Alternate(int rounds, int perRound, Engine&& engine, Bullet&& bullet) {
    Result r;
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> e, b;
        auto engineRound = [&] {
            for (int i = 0; i < perRound; ++i)
                e.push_back(engine());
        };
        auto bulletRound = [&] {
            for (int i = 0; i < perRound; ++i)
                b.push_back(bullet());
        };
        if (round % 2 == 0) {
            engineRound();
            bulletRound();
        } else {
            bulletRound();
            engineRound();
        }
        r.engine.insert(r.engine.end(), e.begin(), e.end());
        r.bullet.insert(r.bullet.end(), b.begin(), b.end());
        r.engineRounds.push_back(Percentile(e, 0.5));
        r.bulletRounds.push_back(Percentile(b, 0.5));
        r.ratios.push_back(r.bulletRounds.back() > 0 ? r.engineRounds.back() / r.bulletRounds.back()
                                                     : 0.0);
    }
    return r;
}

}  // namespace bench_alternating
