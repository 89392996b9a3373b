/*
 * Reads the clock of the current world, so a current world is needed for each call. Inside a
 * physics step deltaTime and time switch to the fixed-step values, so the same component code
 * works in both kinds of update.
 */
#include "engine/time/Time.h"

#include "engine/core/World.h"

namespace engine {

float Time::deltaTime() {
    const ClockState& c = World::Current().clock();
    return c.inPhysicsStep ? kFixedDeltaTime : c.deltaTime;
}
float Time::unscaledDeltaTime() {
    return World::Current().clock().unscaledDeltaTime;
}
double Time::time() {
    const ClockState& c = World::Current().clock();
    return c.inPhysicsStep ? c.fixedTime : c.time;
}
double Time::unscaledTime() {
    return World::Current().clock().unscaledTime;
}
double Time::fixedTime() {
    return World::Current().clock().fixedTime;
}
long long Time::frameCount() {
    return World::Current().clock().frameCount;
}
float Time::timeScale() {
    return World::Current().clock().timeScale;
}
void Time::SetTimeScale(float scale) {
    // A negative scale becomes 0, so game time cannot run backwards.
    World::Current().clock().timeScale = scale < 0 ? 0 : scale;
}

namespace detail {
// Unlike Time::time(), this does not switch to fixedTime during a physics step.
double WaitGameTime() {
    return World::Current().clock().time;
}
double WaitRealTime() {
    return World::Current().clock().unscaledTime;
}
long long WaitFrame() {
    return World::Current().clock().frameCount;
}
}  // namespace detail

}  // namespace engine
