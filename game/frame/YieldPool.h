#pragma once

#include "engine/core/Component.h"
#include "engine/time/Routine.h"

// Wait objects that the game's routines share, so most pauses need none of
// their own. Game-time waits stand still while the time scale is 0; real-time
// waits keep running.
class YieldPool : public engine::Component {
  public:
    const engine::WaitForSeconds yielder_pointone{0.1f};
    const engine::WaitForSeconds yielder_half{0.5f};
    const engine::WaitForSeconds yielder_one{1.0f};
    const engine::WaitForSeconds yielder_two{2.0f};
    const engine::WaitForSeconds yielder_five{5.0f};
    const engine::WaitForSeconds yielder_ten{10.0f};
    const engine::WaitForSecondsRealtime yielder_real_pointone{0.1f};
    const engine::WaitForSecondsRealtime yielder_real_half{0.5f};
    const engine::WaitForSecondsRealtime yielder_real_one{1.0f};
    const engine::WaitForSecondsRealtime yielder_real_30_sec{30.0f};
    const engine::WaitForSecondsRealtime yielder_real_20_sec{20.0f};
};
