#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
class GameObject;
class Text;
}  // namespace engine

class DWalker;

// What the end-of-race photo says besides the placing: a "YOU" tag over the player's own walker
// (the crowned one in the photo may be a bot), and after a lost race who won and how far ahead
// they were ("RED WON, 6 M AHEAD"). Both show once the race has ended and hide with the end
// screen's buttons (HIDE).
class EndPhotoNotes : public engine::Component {
  public:
    engine::Ref<engine::Text> youTag;
    engine::Ref<engine::Text> winnerNote;
    // The camera of the photo; the level's main camera when unset.
    engine::Ref<engine::Camera> camera;
    // While this object shows (the button that brings the end screen back), the notes hide.
    engine::Ref<engine::GameObject> hiddenWhile;

    void OnAfterFrame() override;

    // The line for a race `winner` won `ahead` units in front of the player: the winner's colour
    // from its body material's name ("bot red" reads "RED"), and the gap in whole metres, at
    // least one.
    static std::string WinnerLine(const DWalker& winner, float ahead);

  private:
    bool noted_ = false;
};
