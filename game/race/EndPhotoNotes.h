#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class Camera;
class GameObject;
class Text;
}  // namespace engine

class DWalker;

// What the end-of-race photo says besides the placing: a "YOU" tag over the player's own walker
// (the crowned one in the photo may be a bot), and after a lost race who won and how far ahead
// they were ("RED WON, 6 M AHEAD"), or after a level raced alone that it was a solo run. Both
// show once the race has ended and hide with the end screen's buttons (HIDE).
class EndPhotoNotes : public engine::Component {
  public:
    engine::Ref<engine::Text> youTag;
    engine::Ref<engine::Text> winnerNote;
    // The camera of the photo; the level's main camera when unset.
    engine::Ref<engine::Camera> camera;
    // While this object shows (the button that brings the end screen back), the notes hide.
    engine::Ref<engine::GameObject> hiddenWhile;
    // While this object shows (the end screen's word after the last level), the solo line
    // stays away: it would sit under it.
    engine::Ref<engine::GameObject> soloLineGivesWayTo;

    void OnAfterFrame() override;

    // The line for a race `winner` won `ahead` units in front of the player: the winner's colour
    // from its body material's name ("bot red" reads "RED"), and the gap in whole metres, at
    // least one.
    static std::string WinnerLine(const DWalker& winner, float ahead);
    // The line under the placing after a level raced alone.
    static constexpr const char* kSoloLine = "SOLO RUN: COURSE DONE";

    // Where the tag goes, given its screen rectangle over the body and under it and what it must
    // keep off (the placing banner and the line under it): 0 over the body, 1 under it, -1 when
    // both would cover something (then it hides rather than sit on the text).
    // A place that is not on the screen (nullopt) is never chosen.
    static int ChoosePlace(const std::optional<engine::Rect>& over,
                           const std::optional<engine::Rect>& under,
                           const std::vector<engine::Rect>& keepOff);

  private:
    // The placing's panel and the line's under it drawn as one banner: the narrower of the two
    // is padded out to the wider's width.
    void MatchPlates();

    bool noted_ = false;
    // The paddings the two were built with, read once.
    std::optional<float> placingPadding_, notePadding_;
};
