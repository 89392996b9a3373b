#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/Component.h"

namespace engine {

// Plays named animations on its object when a trigger fires. The scene that
// builds the object says what each trigger does (usually a tween or two).
class Animator : public Component {
  public:
    using Clip = std::function<void(GameObject& target)>;

    // What firing `trigger` plays.
    void SetClip(const std::string& trigger, Clip clip) { clips_[trigger] = std::move(clip); }
    // Fires a trigger; a trigger with no clip is remembered but plays nothing.
    void SetTrigger(const std::string& trigger);
    int TimesFired(const std::string& trigger) const;

  private:
    std::map<std::string, Clip> clips_;
    std::map<std::string, int> fired_;
};

}  // namespace engine
