#include "game/cases/CaseTime.h"

#include <fmt/format.h>
#include <cstdint>
#include <cstdlib>

#include "engine/time/LocalClock.h"

namespace Orvanth::CaseOpeningToolkit {

namespace {
constexpr std::int64_t kTicksPerSecond = engine::LocalClock::kTicksPerSecond;
constexpr std::int64_t kTicksPerMinute = engine::LocalClock::kTicksPerMinute;
// now - stamp, held at the ends of the range: a damaged stamp must not overflow the count.
std::int64_t Elapsed(std::int64_t stampTicks, std::int64_t nowTicks) {
    std::int64_t out = 0;
    if (__builtin_sub_overflow(nowTicks, stampTicks, &out))
        return stampTicks < 0 ? INT64_MAX : INT64_MIN;
    return out;
}

}  // namespace

std::int64_t WholeMinutesSince(std::int64_t stampTicks, std::int64_t nowTicks) {
    // Integer division truncates toward zero, as the whole-minute count must.
    return Elapsed(stampTicks, nowTicks) / kTicksPerMinute;
}

void KeepStampNotAfter(std::int64_t& stampTicks, std::int64_t nowTicks) {
    if (stampTicks > nowTicks) stampTicks = nowTicks;
}

bool IsCooldownRunning(std::int64_t stampTicks, std::int32_t intervalMinutes,
                       std::int64_t nowTicks) {
    return WholeMinutesSince(stampTicks, nowTicks) < intervalMinutes;
}

std::string SpanText(std::int64_t spanTicks) {
    // Each part truncated toward zero and shown without its sign.
    const std::int64_t totalSeconds = spanTicks / kTicksPerSecond;
    const std::int64_t hours = std::llabs((totalSeconds / 3600) % 24);
    const std::int64_t minutes = std::llabs((totalSeconds / 60) % 60);
    const std::int64_t seconds = std::llabs(totalSeconds % 60);
    return fmt::format("{:02}:{:02}:{:02}", hours, minutes, seconds);
}

std::string CooldownLeftText(std::int64_t stampTicks, std::int32_t intervalMinutes,
                             std::int64_t nowTicks) {
    const std::int64_t interval = static_cast<std::int64_t>(intervalMinutes) * kTicksPerMinute;
    std::int64_t left = 0;
    if (__builtin_sub_overflow(interval, Elapsed(stampTicks, nowTicks), &left)) left = INT64_MAX;
    return SpanText(left);
}

}  // namespace Orvanth::CaseOpeningToolkit
