#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine {
class PhysicsWorld;
}

// content/physics.json: the collision layers. `layers` names them in order
// (the first is layer 0, where every object starts); `ignore` lists the pairs
// of layers whose colliders pass through each other (every other pair meets);
// `walkerLayer` is the layer of every part of a walker.
struct PhysicsContent {
    std::vector<std::string> layers{"Default"};
    std::vector<std::pair<int, int>> ignore;
    int walkerLayer = 0;

    // The layer's number, or -1 when no layer has that name.
    int LayerNamed(const std::string& name) const;
    // Sets the world's layer matrix to this one.
    void ApplyTo(engine::PhysicsWorld& physics) const;
};

// Throws ContentError naming the file and the field.
PhysicsContent ParsePhysics(const std::string& json, const std::string& name);
