#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/time/Routine.h"

namespace engine {
class Text;
class Transform;
class World;
}  // namespace engine

// The end-of-race panel. The race controller writes the level's coins into it and activates it
// when the race ends; half a second of real time later it offers, by the player's placing: to a
// winner the next level and, when an advert is ready, more coins for watching a video; to the
// others a retry and, when an advert is ready and a next level exists, skipping the level for
// watching one; after the last level a message and the way back to level 1. Hide and show let
// the player look at the end-of-race photo. Every way out saves the record and loads a scene.
class EndgameUI : public engine::Component {
  public:
    // Buttons and labels of the panel (scene objects).
    engine::Ref<engine::GameObject> bonus;
    engine::Ref<engine::GameObject> retry;
    engine::Ref<engine::GameObject> hideui;
    engine::Ref<engine::GameObject> showuihiddeni;
    engine::Ref<engine::GameObject> next;
    engine::Ref<engine::GameObject> level1;
    engine::Ref<engine::GameObject> coinsPanel;
    engine::Ref<engine::Text> bonus_txt;
    engine::Ref<engine::Text> coins_txt;
    engine::Ref<engine::Text> next_txt;
    // The message after the last level; its text is scene data.
    engine::Ref<engine::Text> exhausted_txt;
    engine::Ref<engine::GameObject> askReview;
    // Coins collected in the level, written by the race controller before it opens the panel.
    std::int32_t coinsEarnedThisRound = 0;
    // The skip-level button.
    engine::Ref<engine::GameObject> skipThisLevelButton;

    // Button actions.
    void HideUI();
    void ShowUI();
    void Retry();
    void Next();
    void Bonus();
    void Level1();
    void InitiateSkipLevelAd();

    void OnEnable() override;

    // The drawn bonus multiplier (0 until drawn), for tests and tools.
    std::int32_t decided() const { return decidedBonus; }

    // The bonus multiplier for the first draw `a` (0..1000): a picks the range, and the
    // multiplier is drawn inside it (both ends included).
    static std::int32_t BonusForDraw(int a);

  private:
    std::int32_t DecideBonus();
    engine::Routine delayed_setactive_win();
    engine::Routine delayed_setactive_retry();

    bool IsWinner = false;
    std::int32_t decidedBonus = 0;
    bool isBonusedAlready = false;
    bool areThereMoreLevels = true;
    bool _showBonus = false;
};

// The end-of-race panel as the level scenes show it, under `parent` (a canvas element): the
// buttons bound to the panel's actions and the last level's message, over the end-of-race photo.
// `coinsPanel` is the level's coin balance panel. The panel is inactive until the race
// controller opens it. The button objects are named "BonusButton", "RetryButton",
// "HideUIButton", "ShowUIButton", "NextButton", "Level1Button" and "SkipLevelButton", for
// scripts.
EndgameUI* BuildEndgameUIPanel(engine::World& world, engine::Transform& parent,
                               engine::GameObject* coinsPanel);
