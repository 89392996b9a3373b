#include "game/walker/TouchCounter.h"

void TouchCounter::OnCollisionEnter(const engine::Collision&) {
    ++touching_;
}

void TouchCounter::OnCollisionExit(const engine::Collision&) {
    // A body switched to kinematic and back loses its contacts with their ends;
    // never count below none.
    if (touching_ > 0) --touching_;
}
