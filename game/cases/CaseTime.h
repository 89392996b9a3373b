#pragma once

#include <cstdint>
#include <string>

namespace Orvanth::CaseOpeningToolkit {

// Whole minutes from a stored local time stamp (ticks) to now, truncated toward zero; negative
// when the clock is now before the stamp.
std::int64_t WholeMinutesSince(std::int64_t stampTicks, std::int64_t nowTicks);

// A stored stamp later than now (a clock set back, a damaged record) becomes now: the cooldown
// then runs its full length from now, with its countdown, instead of locking the case for as
// long as the stamp lies ahead.
void KeepStampNotAfter(std::int64_t& stampTicks, std::int64_t nowTicks);

// Whether a cooldown of intervalMinutes that began at stampTicks still runs at nowTicks.
bool IsCooldownRunning(std::int64_t stampTicks, std::int32_t intervalMinutes,
                       std::int64_t nowTicks);

// The time left of a cooldown as "hh:mm:ss": the hours within a day (whole days and the sign
// are not shown), then minutes and seconds, two digits each.
std::string CooldownLeftText(std::int64_t stampTicks, std::int32_t intervalMinutes,
                             std::int64_t nowTicks);

// A span of ticks as "hh:mm:ss" in the same way.
std::string SpanText(std::int64_t spanTicks);

}  // namespace Orvanth::CaseOpeningToolkit
