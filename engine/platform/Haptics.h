#pragma once

#include <functional>

namespace engine {

// A short vibration of the device. Phones vibrate; the desktop has nothing to vibrate and only
// notes the pulse in the log's information lines. Tests and other hosts can put their own
// vibrator in place.
class Haptics {
  public:
    using Vibrator = std::function<void(int milliseconds)>;

    // One pulse of the given length at the device's default strength. Lengths <= 0 do nothing.
    static void Vibrate(int milliseconds);
    // Replaces the vibrator (an empty function puts the desktop one back).
    static void SetVibrator(Vibrator vibrator);
};

}  // namespace engine
