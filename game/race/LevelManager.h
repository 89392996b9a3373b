#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/time/Routine.h"
#include "game/race/GameState.h"
#include "game/race/MapSettings.h"
#include "game/walker/WalkerRace.h"

namespace engine {
class Animator;
class GameObject;
class Slider;
class Text;
}  // namespace engine
class DWalker;
class EndgameCoinManager;
class GuideLineRendererDrawLoop;
class PersistentData;

// The race controller of a level: it places the bots once the player starts
// drawing, counts walkers as they become ready, counts down, starts the race,
// follows the lead, crowns the leader, moves the minimap markers, ends the race
// at the end of the course and keeps the count of the coins picked up in the
// level. Walkers, bots, coins and screens reach it through
// GameManager::Instance->Refs->LevelManager.
class LevelManager : public engine::Component, public WalkerRace {
  public:
    GameState gameState = GameState::Pre;
    // Set when the first stroke starts placing the players (later calls are ignored); the menu
    // bar hides from then on.
    bool playersPlacing = false;
    // The bot walker: a walker with a BotOperator.
    engine::Template BotTemplate;
    glm::vec3 player2SpawnPos{0.0f};
    glm::vec3 player3SpawnPos{0.0f};
    // The leader at the last lead check; empty until the first one.
    engine::Ref<DWalker> currentWinner;
    // Walkers in the order in which they became ready.
    std::vector<engine::Ref<DWalker>> players;
    // The player's walker (entered by the walker itself) and the two bots by slot
    // (claimed by the bots' operators).
    engine::Ref<DWalker> player1;
    engine::Ref<DWalker> player2;
    engine::Ref<DWalker> player3;
    std::int32_t readyPlayers = 0;
    MapSettings mapSettings;
    engine::Ref<engine::Animator> countdownAnimator;
    engine::Ref<engine::Text> countdown_txt;
    engine::Ref<engine::Text> searchingPlayers_txt;
    engine::Ref<GuideLineRendererDrawLoop> guidelinerenderer;
    engine::Ref<engine::GameObject> drawingBox;
    engine::Ref<engine::GameObject> pregameUIPanel;
    engine::Ref<engine::GameObject> ingameUIPanel;
    engine::Ref<engine::GameObject> endgameUIPanel;
    engine::Ref<engine::Text> placement_txt;
    engine::Ref<engine::Slider> minimap1;
    engine::Ref<engine::Slider> minimap2;
    engine::Ref<engine::Slider> minimap3;
    engine::Ref<engine::Text> startLevel_txt;
    engine::Ref<engine::Text> nextLevel_txt;
    engine::Ref<engine::Text> coins_txt;
    std::int32_t coinsCollectedThisLevel = 0;
    // The body-colour index last chosen for a bot (read and written by the bots).
    std::int32_t firstBotRandomColor = 0;
    // The recorded-leg index last chosen for a bot (read and written by the bots).
    std::int32_t firstBotRandomLeg = 0;
    engine::Ref<EndgameCoinManager> endgameCoinManager;
    engine::Ref<engine::GameObject> coinsPanel;

    // What happens in the race, for whoever follows it (the sound board): the countdown shows a
    // number (3, 2, 1, then 0 as the race starts); the race ends, with the player's placing; the
    // player's walker picks a coin, with the level's count after it; the level's coins start
    // counting into the balance, from the old balance to the new one.
    engine::Event<int> OnCountdown;
    engine::Event<int> OnRaceEnded;
    engine::Event<int> OnCoinPicked;
    engine::Event<float, float> OnCoinsCounted;

    // Brings the bots in: called by the drawing board when a stroke begins while
    // the player's walker is not ready yet. Only the first call of the level starts a
    // placing run; later ones are ignored.
    void StartPlacingPlayers();
    // The drawing board's strokes: the first touch hides the guide stroke and, while the
    // player's walker is not ready, starts placing the walkers; a finished stroke becomes the
    // player's legs.
    void BoardStrokeOpened();
    void BoardStrokeFinished(const std::vector<glm::vec3>& worldPoints);
    // Called by a walker the first time it has legs mounted before the race; the
    // last walker of the level to report starts the countdown.
    void PlayerReady(DWalker* dWalker);
    // The lead check: the ready walker furthest along x (beyond x = 0), or nullptr.
    // Ends the race when the leader has reached the end of the course.
    DWalker* WhoIsWinning();
    // The player's placing, 1 to 3; ties count against the player.
    std::int32_t GetPlayerPlacement();
    // A coin that the player's walker touched.
    void PickedCoin();
    // Pays the level's coins into the balance with a counting animation (at the
    // end of each coin burst).
    void UICountCoinsCollected();
    // Pays the end-of-race bonus: another burst and multiplier times the level's coins.
    void GrantBonusCoins(int _multiplier);

    // What the walkers ask of the race (WalkerRace).
    DWalker* WalkerInSlot(int slot) const override;
    void SetWalkerInSlot(int slot, DWalker* walker) override;
    int WalkerCount() const override { return mapSettings.mapPlayerCount; }
    bool WaitingForWalkers() const override { return gameState == GameState::Pre; }
    bool Racing() const override { return gameState == GameState::Playing; }
    bool Over() const override { return gameState == GameState::Ended; }
    void WalkerReady(DWalker* walker) override { PlayerReady(walker); }
    float BottomLine() const override { return mapSettings.mapBottomOverride; }
    DWalker* Leader() override { return WhoIsWinning(); }
    int& FirstBotColour() override { return firstBotRandomColor; }
    int& FirstBotRecording() override { return firstBotRandomLeg; }

    void OnCreate() override;
    void OnEnable() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend struct LevelManagerTestAccess;

    engine::Routine PlacePlayers();
    engine::Routine countdown();
    void StartGame();
    void EndGame();
    void TakeSelfie();
    void PlaceCrown();
    void UpdateCoinsUI();
    void PlayerCoinsUpdated(float newBalance);
    void OnPersistentDataInitialized();
    // Loads the saved level when it is not the one that is loaded.
    void GoToSavedLevel();

    std::int32_t countdownNum = 3;
    // The data object whose onInitialized this controller listens to.
    engine::Ref<PersistentData> initializedSource_;
};
