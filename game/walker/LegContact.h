#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class DWalker;
namespace engine {
struct Collision;
}

// On every leg: hears the contacts that any of the leg's collider pieces begin
// and passes them on to the walker the leg is mounted on.
class LegContact : public engine::Component {
  public:
    // The walker the leg is mounted on (set when mounting).
    engine::Ref<DWalker> dwalker;

    void OnCollisionEnter(const engine::Collision& collision) override;
};
