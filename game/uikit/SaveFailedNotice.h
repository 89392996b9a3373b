#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine
class PersistentData;

// A short notice over the screen when a save could not be written ("Could not save:
// disk full"). It does not stop the game and takes no presses; it goes after a few seconds of
// real time, so it also goes while the world stands still after a race. The log keeps the full
// reason (for headless runs too).
class SaveFailedNotice : public engine::Component {
  public:
    engine::Ref<PersistentData> persistentData;
    engine::Ref<engine::GameObject> panel;  // shown while the notice is up
    engine::Ref<engine::Text> label;
    float showSeconds = 4.0f;

    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

    // Puts the notice up (again) with the reason.
    void Show(const std::string& reason);
    bool shown() const { return hideAt_ >= 0.0; }

  private:
    engine::Ref<PersistentData> source_;
    double hideAt_ = -1.0;
};
