#pragma once

// Write-back: the simulated poses back into the game's transforms after a
// step, parents before children, with the speed limit and the finite-world
// guard applied to each body first.
//
// Owns the order of the writes (bodies by depth) and which bodies sit under
// which. Called by PhysicsWorld::Impl: Refresh in a sync after the groups are
// made, Run after Bullet's step. Its writes bypass the transform watch, so it
// tells the bodies and colliders parts itself what they moved.

#include <vector>

#include "engine/physics/PhysicsImpl.h"
#include "engine/physics/PhysicsRecords.h"

namespace engine {

struct PhysicsWorld::Impl::WriteBack {
    // The order of the writes again, when groups or depths changed.
    void Refresh(Bodies& bodies);
    // The poses of the bodies that moved into their transforms.
    void Run(Bodies& bodies, Colliders& colliders);

  private:
    std::vector<BodyRec*> order_;       // parents first
    unsigned long long seenOrder_ = 0;  // Bodies::orderVersion the order was made for
};

}  // namespace engine
