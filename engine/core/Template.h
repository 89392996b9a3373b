#pragma once

#include <functional>
#include <string>

namespace engine {

class GameObject;

// A named recipe for an object tree. Instantiating it creates a root object
// named after the template and runs the builder on it; the builder adds the
// components, sets their fields and makes the children. Every instance is a
// fresh, independent copy. OnCreate runs after the builder has finished.
struct Template {
    std::string name;
    std::function<void(GameObject& root)> build;

    explicit operator bool() const { return static_cast<bool>(build); }
};

}  // namespace engine
