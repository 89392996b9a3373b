#pragma once

#include <cstdint>
#include <memory>

namespace engine {

// The device's local wall-clock date and time as a tick count: 100-nanosecond intervals since
// 00:00 of 1 January of year 1 (proleptic Gregorian), in local time. Stored time stamps (a
// cooldown's start) are such counts; 0 means never.
class LocalClock {
  public:
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    // Ticks from 0001-01-01 to 1970-01-01.
    static constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

    virtual ~LocalClock() = default;
    // The local date and time now, in ticks.
    virtual std::int64_t NowTicks() = 0;

    // The clock in use: the device's own clock unless a test or tool installed another.
    static LocalClock& Current();
    // Installs a clock (nullptr puts the device's clock back).
    static void SetCurrent(std::shared_ptr<LocalClock> clock);
    // Shorthand for Current().NowTicks().
    static std::int64_t Now() { return Current().NowTicks(); }
};

// The device's clock, shifted by a number of seconds. The desktop program takes the shift from
// INKSTRIDE_CLOCK_OFFSET (seconds, may be negative or fractional), so a cooldown can be seen
// running out or the clock can be set back without touching the machine's clock.
class SystemLocalClock : public LocalClock {
  public:
    explicit SystemLocalClock(double offsetSeconds = 0.0) : offsetSeconds_(offsetSeconds) {}
    std::int64_t NowTicks() override;
    double offsetSeconds() const { return offsetSeconds_; }

  private:
    double offsetSeconds_;
};

// A clock that stands still until told to move (tests, replays).
class ManualLocalClock : public LocalClock {
  public:
    explicit ManualLocalClock(std::int64_t ticks = 0) : ticks_(ticks) {}
    std::int64_t NowTicks() override { return ticks_; }
    void SetTicks(std::int64_t ticks) { ticks_ = ticks; }
    void AdvanceSeconds(double seconds) {
        ticks_ += static_cast<std::int64_t>(seconds * static_cast<double>(kTicksPerSecond));
    }

  private:
    std::int64_t ticks_;
};

// Reads a clock shift in seconds ("3600", "-90.5"). False when the text is no finite number or
// the shift is more than 100 years either way.
bool ParseClockOffset(const char* text, double* seconds);

// The clock shift of INKSTRIDE_CLOCK_OFFSET: 0 when unset; a value that does not read is
// warned about once and ignored.
double ClockOffsetFromEnvironment();

// Ticks of a local calendar date and time (for tests and tools).
std::int64_t TicksFromLocalDate(int year, int month, int day, int hour = 0, int minute = 0,
                                int second = 0);

}  // namespace engine
