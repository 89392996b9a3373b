/*
 * Sends each positive pulse to the installed vibrator, or logs it when none is set; the vibrator
 * is one static shared by the whole process.
 */
#include "engine/platform/Haptics.h"

#include "engine/core/Log.h"

namespace engine {
namespace {
Haptics::Vibrator& Current() {
    static Haptics::Vibrator v;
    return v;
}
}  // namespace

void Haptics::Vibrate(int milliseconds) {
    if (milliseconds <= 0) return;
    if (Current()) {
        Current()(milliseconds);
        return;
    }
    Log::InfoF("vibrate {} ms", milliseconds);
}

void Haptics::SetVibrator(Vibrator vibrator) {
    Current() = std::move(vibrator);
}

}  // namespace engine
