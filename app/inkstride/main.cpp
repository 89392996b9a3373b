// The inkstride program: the game in a window, or headless for tests and tools.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/time/Random.h"
#include "game/scenes/LoadingScene.h"

namespace {

constexpr const char* kUsage =
    "Usage: inkstride [options]\n"
    "\n"
    "Draw a stroke, race on the legs it becomes.\n"
    "\n"
    "Options:\n"
    "  --headless      run the game without a window (no display needed)\n"
    "  --frames N      run N frames, then exit\n"
    "  --seed N        seed the random source (repeatable runs)\n"
    "  --realtime      headless: keep wall-clock pace (60 fps) instead of running flat out\n"
    "  --verbose       print information lines of the log\n"
    "  --version       print the version and exit\n"
    "  --help          print this help and exit\n";

struct Options {
    bool headless = false;
    bool realtime = false;
    bool verbose = false;
    long long frames = -1;
    unsigned long long seed = 0;
    bool seeded = false;
};

bool ParseNumber(std::string_view text, long long& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Returns -1 to go on, or the exit code.
int Parse(int argc, char** argv, Options& opt) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto needValue = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "inkstride: %s needs a value (see --help)\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::printf("inkstride %s\n", INKSTRIDE_VERSION);
            return 0;
        } else if (a == "--headless") {
            opt.headless = true;
        } else if (a == "--realtime") {
            opt.realtime = true;
        } else if (a == "--verbose") {
            opt.verbose = true;
        } else if (a == "--frames") {
            const char* v = needValue("--frames");
            long long n = 0;
            if (!v) return 2;
            if (!ParseNumber(v, n) || n < 0) {
                std::fprintf(stderr, "inkstride: --frames wants a whole number >= 0, not '%s'\n",
                             v);
                return 2;
            }
            opt.frames = n;
        } else if (a == "--seed") {
            const char* v = needValue("--seed");
            long long n = 0;
            if (!v) return 2;
            if (!ParseNumber(v, n) || n < 0) {
                std::fprintf(stderr, "inkstride: --seed wants a whole number >= 0, not '%s'\n", v);
                return 2;
            }
            opt.seed = static_cast<unsigned long long>(n);
            opt.seeded = true;
        } else {
            std::fprintf(stderr, "inkstride: unknown option '%s' (see --help)\n", argv[i]);
            return 2;
        }
    }
    return -1;
}

// A clock for headless runs that moves 1/60 s per frame without sleeping.
class SteppedClock : public engine::FrameClock {
  public:
    double Now() override { return now_ += 1.0 / 60.0; }
    void SleepUntil(double) override {}

  private:
    double now_ = 0.0;
};

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (int code = Parse(argc, argv, opt); code >= 0) return code;
    engine::Log::SetEcho(opt.verbose);
    if (opt.seeded) engine::Random::Seed(opt.seed);

    if (!opt.headless) {
        std::fprintf(stderr, "inkstride: this build has no window yet; run it with --headless\n");
        return 1;
    }

    engine::World world;
    world.SetScenes({{"Loading", BuildLoadingScene}});
    world.LoadSceneNow(0);

    engine::FrameRunner runner(world);
    if (opt.realtime) {
        engine::WallClock clock;
        runner.Run(clock, nullptr, opt.frames);
    } else {
        SteppedClock clock;
        world.targetFrameRate = 0;  // flat out: the stepped clock never sleeps anyway
        runner.Run(clock, nullptr, opt.frames);
    }
    std::printf("inkstride: ran %lld frames\n", runner.framesRun());
    return 0;
}
