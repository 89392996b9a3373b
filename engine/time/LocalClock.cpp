/*
 * Supplies local wall-clock time as 100-nanosecond ticks, optionally shifted by a number of
 * seconds from the environment. The installed clock is created on first use unless one was set
 * before. TicksFromLocalDate converts a calendar date to the same scale, without applying a zone
 * or the shift.
 */
#include "engine/time/LocalClock.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {

std::shared_ptr<LocalClock>& Installed() {
    static std::shared_ptr<LocalClock> clock;
    return clock;
}

// Days from 1970-01-01 to a civil date (Howard Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2 ? 1 : 0;
    // Subtracting 399 makes the division round down for negative years: -1 gives era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, era is 4 and doe is 135080, so 584388 + 135080 - 719468 gives 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

LocalClock& LocalClock::Current() {
    std::shared_ptr<LocalClock>& clock = Installed();
    // After SetCurrent with null, the next call lands here again and rereads the environment.
    if (!clock) clock = std::make_shared<SystemLocalClock>(ClockOffsetFromEnvironment());
    return *clock;
}

void LocalClock::SetCurrent(std::shared_ptr<LocalClock> clock) {
    Installed() = std::move(clock);
}

std::int64_t SystemLocalClock::NowTicks() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The local time is UTC plus the zone's offset at that moment (summer time included).
    const std::int64_t sinceEpoch =
        duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(now.time_since_epoch())
            .count();
    // Rounding keeps fractions of a second: 0.5 becomes 5,000,000 ticks.
    const std::int64_t shift = static_cast<std::int64_t>(
        std::llround(offsetSeconds_ * static_cast<double>(kTicksPerSecond)));
    return kUnixEpochTicks + sinceEpoch +
           static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond + shift;
}

bool ParseClockOffset(const char* text, double* seconds) {
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    while (end != nullptr && (*end == ' ' || *end == '\t'))
        ++end;
    // Text left after the number is refused, so "90 " gives 90 but "90s" fails. strtod also
    // accepts "inf" and "nan", hence the finite check.
    if (end == text || end == nullptr || *end != '\0' || !std::isfinite(value)) return false;
    constexpr double kHundredYears = 100.0 * 366.0 * 86400.0;
    // The limit, 3,162,240,000 seconds, also keeps the shift in ticks well within 64 bits.
    if (std::fabs(value) > kHundredYears) return false;
    *seconds = value;
    return true;
}

double ClockOffsetFromEnvironment() {
    const char* text = std::getenv("INKSTRIDE_CLOCK_OFFSET");
    if (text == nullptr || *text == '\0') return 0.0;
    double seconds = 0.0;
    if (!ParseClockOffset(text, &seconds)) {
        Log::WarningF(
            "INKSTRIDE_CLOCK_OFFSET is '{}', which is no number of seconds within 100 years; the "
            "clock is not shifted",
            text);
        return 0.0;
    }
    return seconds;
}

std::int64_t TicksFromLocalDate(int year, int month, int day, int hour, int minute, int second) {
    const std::int64_t days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // Fields are not range-checked; hour 24 simply runs into the next day. 1970-01-02 01:00:00
    // gives 86400 + 3600 = 90000 seconds.
    const std::int64_t secs = days * 86400 + hour * 3600 + minute * 60 + second;
    return LocalClock::kUnixEpochTicks + secs * LocalClock::kTicksPerSecond;
}

}  // namespace engine
