#pragma once

#include "engine/core/Component.h"

namespace engine {
struct Collision;
}

// Keeps count of the solid colliders that the object's colliders touch now
// (contacts begun and not yet ended). On the walker's body and on every leg:
// the stability force presses a walker only while it stands on something.
class TouchCounter : public engine::Component {
  public:
    bool isTouching() const { return touching_ > 0; }

    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;

  private:
    int touching_ = 0;
};
