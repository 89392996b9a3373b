#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class OcclusionFade;
class Text;
}  // namespace engine
class LevelManager;

// The coins picked up in this race, beside a coin, while the balance is hidden for the race; each
// new coin pops the number.
class RaceCoinCounter : public engine::Component {
  public:
    engine::Ref<LevelManager> level;
    engine::Ref<engine::Text> label;

    void OnFrame() override;

  private:
    int shown_ = -1;
};

// Paints each progress bar and the head at its end in its walker's body colour (bots are dressed
// at random when they arrive, the player in the equipped skin), so the bars tell who is where.
class MinimapColours : public engine::Component {
  public:
    engine::Ref<LevelManager> level;

    void OnFrame() override;
};

// The bots are raced against, so the player needs to see where they are as much as their own
// walker: whatever hides a bot's body fades the same way, from the moment the bot is out on the
// course. Only its body counts (not the reach of its legs, as the player's does), so a piece
// fades for a bot only while it covers the body itself.
class BotsInView : public engine::Component {
  public:
    static constexpr float kBodyRadius = 0.6f;
    engine::Ref<LevelManager> level;
    engine::Ref<engine::OcclusionFade> fade;

    void OnFrame() override;
};
