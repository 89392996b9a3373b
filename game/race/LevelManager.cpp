/*
 * Takes a level from entry to the end-of-race screen. The first stroke on the board starts the
 * placing of the bots; walkers report through PlayerReady, and when enough have done so the
 * countdown runs and StartGame releases them. While the state is Playing, OnFrame looks for the
 * leader at intervals, and a leader past the end of the map leads to EndGame, which opens the
 * panel and freezes the clock for the photo. Coins are counted per level and enter the saved
 * balance after the race.
 */
#include "game/race/LevelManager.h"

#include <fmt/format.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/AppInfo.h"
#include "engine/render/Camera.h"
#include "engine/time/Random.h"
#include "engine/time/Time.h"
#include "engine/tween/Animator.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/data/PersistentData.h"
#include "game/drawing/GuideLineRendererDrawLoop.h"
#include "game/frame/GameManager.h"
#include "game/race/EndgameCoinManager.h"
#include "game/race/EndgameUI.h"
#include "game/race/FollowCam.h"
#include "game/uikit/UIScreen.h"
#include "game/walker/DWalker.h"

namespace {

// A balance the way the coin counter shows it: whole numbers without decimals.
std::string CoinText(float value) {
    return fmt::format("{}", value);
}

// A missing walker or body counts as x 0, and since a leader must be beyond 0, it can never lead.
float XOf(const DWalker* walker) {
    return (walker && walker->mainBody) ? walker->mainBody->position().x : 0.0f;
}

// With a pool there are just two lengths: 0.5 gives the half second, and any other value gives one
// second. Pass 0.5 or 1; a different wait, such as the countdown's 0.7, has to be made by the
// caller.
engine::WaitForSeconds SharedWait(float seconds) {
    GameManager* gm = GameManager::Instance;
    if (const YieldPool* pool = gm ? gm->YieldPool.Get() : nullptr)
        return seconds == 0.5f ? pool->yielder_half : pool->yielder_one;
    return engine::WaitForSeconds{seconds};
}

void SetText(const engine::Ref<engine::Text>& label, std::string text) {
    if (label) {
        label->text = std::move(text);
        label->SetAllDirty();
    }
}

void SetObjectActive(engine::Component* c, bool active) {
    if (c) c->gameObject().SetActive(active);
}

void SetObjectActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

// --- level entry ---

void LevelManager::GoToSavedLevel() {
    // Runs on creation and again when the record reports itself initialized, as the saved index
    // may be known only then.
    const PersistentData* data = GameManager::CurrentData();
    if (!data) return;
    const int saved = data->liveSaveData.levelLeftOffIndex;
    // The comparison keeps the saved level from loading itself over and over, since its own
    // LevelManager runs this check too.
    if (saved != world().activeSceneIndex()) world().LoadScene(saved);
}

void LevelManager::OnCreate() {
    GoToSavedLevel();
    GameManager* gm = GameManager::Instance;
    if (gm && gm->Refs) {
        // This entry is how the end-of-race panel finds the race for the placing, the bonus and
        // the coin burst.
        gm->Refs->LevelManager.Reset(this);
        gm->Refs->walkerRace.Reset(this);
    }
}

// Slot 1 is the player and slots 2 and 3 are the rivals; any other number gives null, just as
// SetWalkerInSlot ignores it.
DWalker* LevelManager::WalkerInSlot(int slot) const {
    switch (slot) {
        case 1:
            return player1.Get();
        case 2:
            return player2.Get();
        case 3:
            return player3.Get();
        default:
            return nullptr;
    }
}

void LevelManager::SetWalkerInSlot(int slot, DWalker* walker) {
    if (slot == 1) player1.Reset(walker);
    if (slot == 2) player2.Reset(walker);
    if (slot == 3) player3.Reset(walker);
}

void LevelManager::OnEnable() {
    if (PersistentData* data = GameManager::CurrentData())
        data->OnPlayerCoinsUpdated.Add(this,
                                       [this](float balance) { PlayerCoinsUpdated(balance); });
}

void LevelManager::OnDisable() {
    if (PersistentData* data = GameManager::CurrentData()) data->OnPlayerCoinsUpdated.Remove(this);
}

void LevelManager::OnFirstFrame() {
    // The previous level's photo left the clock frozen.
    engine::Time::SetTimeScale(1.0f);
    if (guidelinerenderer) guidelinerenderer->StartRoutine(guidelinerenderer->loop());
    SetText(searchingPlayers_txt, "Draw when you are ready to start...");
    SetObjectActive(searchingPlayers_txt.Get(), true);
    if (PersistentData* data = GameManager::CurrentData()) {
        // Remembered so that OnDestroy unsubscribes from this same record, even if another one is
        // current by then.
        initializedSource_.Reset(data);
        data->onInitialized.Add(this, [this] { OnPersistentDataInitialized(); });
    }
    // Shows the balance known so far; OnPersistentDataInitialized writes it again once the record
    // is ready.
    UpdateCoinsUI();
}

void LevelManager::OnDestroy() {
    if (PersistentData* data = initializedSource_.Get()) data->onInitialized.Remove(this);
    if (PersistentData* data = GameManager::CurrentData()) data->OnPlayerCoinsUpdated.Remove(this);
}

void LevelManager::OnPersistentDataInitialized() {
    GoToSavedLevel();
    UpdateCoinsUI();
}

void LevelManager::UpdateCoinsUI() {
    if (const PersistentData* data = GameManager::CurrentData())
        SetText(coins_txt, CoinText(data->liveSaveData.playerCoins));
}

void LevelManager::PlayerCoinsUpdated(float newBalance) {
    UpdateCoinsUI();
}

// --- placing and readiness ---

void LevelManager::BoardStrokeOpened() {
    if (guidelinerenderer) guidelinerenderer->gameObject().SetActive(false);
    // Later strokes during the placing get this far as well; StartPlacingPlayers turns them away.
    if (player1 && player1->readyState != ReadyState::Ready) StartPlacingPlayers();
}

void LevelManager::BoardStrokeFinished(const std::vector<glm::vec3>& worldPoints) {
    if (player1) player1->RequestParts(worldPoints);
}

void LevelManager::StartPlacingPlayers() {
    // One placing run per level: a tap, then a new stroke before the first legs, would bring
    // in more bots than the level has places, whose readiness would start the race without
    // the player's legs.
    if (playersPlacing) return;
    playersPlacing = true;
    StartRoutine(PlacePlayers());
}

// Brings in the rivals one after another, on game time. With three places the first bot comes
// after 0.5 + 1 = 1.5 s and the second after 2.5 s; with one place the line of text is just
// cleared.
engine::Routine LevelManager::PlacePlayers() {
    {
        const engine::WaitForSeconds half = SharedWait(0.5f);
        co_await half;
    }
    SetText(searchingPlayers_txt, "");
    if (mapSettings.mapPlayerCount >= 2) {
        SetText(searchingPlayers_txt, "Searching players...");
        SetObjectActive(searchingPlayers_txt.Get(), true);
        const engine::WaitForSeconds one = SharedWait(1.0f);
        co_await one;
        if (BotTemplate) engine::Instantiate(BotTemplate, player2SpawnPos);
    }
    if (mapSettings.mapPlayerCount >= 3) {
        const engine::WaitForSeconds one = SharedWait(1.0f);
        co_await one;
        if (BotTemplate) engine::Instantiate(BotTemplate, player3SpawnPos);
    }
    if (mapSettings.mapPlayerCount > 1) SetText(searchingPlayers_txt, "Waiting players...");
}

void LevelManager::PlayerReady(DWalker* dWalker) {
    // The order of arrival matters: WhoIsWinning gives the lead to the earlier entry when two
    // walkers are level.
    players.emplace_back(dWalker);
    ++readyPlayers;
    // Tested for equality, so the countdown starts once: with three places the third call starts
    // it, and a further call would not start it again.
    if (readyPlayers == mapSettings.mapPlayerCount) StartRoutine(countdown());
}

// Each run shows one number and starts the next run. Counting from 3, the numbers 3, 2, 1 and 0
// appear 0.7, 1.4, 2.1 and 2.8 s after the last walker is ready.
engine::Routine LevelManager::countdown() {
    if (mapSettings.mapPlayerCount > 1) SetObjectActive(searchingPlayers_txt.Get(), false);
    co_await engine::WaitForSeconds{0.7f};
    SetText(countdown_txt, std::to_string(countdownNum));
    if (countdownAnimator) countdownAnimator->SetTrigger("fadein");
    OnCountdown.Invoke(countdownNum);
    if (countdownNum == 0) {
        StartGame();
    } else if (countdownNum == 1) {
        // Engines start at 1, one step of 0.7 s before StartGame releases the walkers at 0.
        if (player1) player1->StartEngine();
        if (mapSettings.mapPlayerCount > 1 && player2) player2->StartEngine();
        if (mapSettings.mapPlayerCount >= 3 && player3) player3->StartEngine();
    }
    // The next run reads the number after its own wait, so it shows one less.
    if (countdownNum > 0) StartRoutine(countdown());
    --countdownNum;
}

void LevelManager::StartGame() {
    SetObjectActive(pregameUIPanel, false);
    // The sliders take the walkers' x unchanged, so their maximum is the x of the finish.
    for (const auto& slider : {minimap1, minimap2, minimap3})
        if (slider) slider->SetMaxValue(mapSettings.mapEnd);
    if (mapSettings.mapPlayerCount == 1) {
        SetObjectActive(minimap2.Get(), false);
        SetObjectActive(minimap3.Get(), false);
    } else if (mapSettings.mapPlayerCount == 2) {
        SetObjectActive(minimap3.Get(), false);
    }
    // The scene index doubles as the level number. With 6 scenes, level 4 shows 5 as the next one,
    // and level 5 shows END.
    const int level = world().activeSceneIndex();
    SetText(startLevel_txt, std::to_string(level));
    // The last level leads to no level beyond it (its end screen goes back to level 1), so the
    // far end of the progress bar says so instead of naming one that does not exist.
    const bool last = level + 1 >= world().sceneCount();
    SetText(nextLevel_txt, last ? std::string("END") : std::to_string(level + 1));
    SetObjectActive(ingameUIPanel, true);
    SetObjectActive(coinsPanel, false);
    // From here on OnFrame looks for a leader and for the end of the race.
    gameState = GameState::Playing;
    if (player1) player1->Release();
    if (mapSettings.mapPlayerCount > 1 && player2) player2->Release();
    if (mapSettings.mapPlayerCount > 2 && player3) player3->Release();
}

// --- the race ---

void LevelManager::OnFrame() {
    // Checking every 15th frame means a finish can be noticed up to 14 frames late; at 60 frames a
    // second the checks are a quarter of a second apart.
    if (gameState == GameState::Playing && engine::Time::frameCount() % 15 == 0) {
        // This call may end the race. The crown and the progress bars are still updated
        // afterwards, so they show the positions at the finish.
        if (WhoIsWinning()) {
            PlaceCrown();
            if (minimap1) minimap1->SetValue(XOf(player1.Get()));
            if (mapSettings.mapPlayerCount > 1 && minimap2) minimap2->SetValue(XOf(player2.Get()));
            if (mapSettings.mapPlayerCount > 2 && minimap3) minimap3->SetValue(XOf(player3.Get()));
        }
    }
#ifdef __ANDROID__
    // The system back key leaves the game, but only before the race, and not while it closes
    // an open screen.
    if (gameState == GameState::Pre && engine::Input::GetKey(engine::Key::Escape) &&
        UIScreen::Topmost() == nullptr && !UIScreen::BackKeyTakenThisFrame())
        engine::Application::Quit();
#endif
}

// More than a query: it marks the leader, stores it as currentWinner and ends the race when the
// leader has reached the end of the map. Null means that nobody is past x 0 yet, and currentWinner
// is then left as it was.
DWalker* LevelManager::WhoIsWinning() {
    float bestX = 0.0f;
    DWalker* leader = nullptr;
    for (const auto& ref : players) {
        DWalker* walker = ref.Get();
        if (!walker) continue;
        walker->isCurrentWinner = false;
        // Strictly greater: of walkers at the same x, the one ready first leads.
        const float x = XOf(walker);
        if (x > bestX) {
            leader = walker;
            bestX = x;
        }
    }
    if (!leader) return nullptr;
    leader->isCurrentWinner = true;
    // Has to be stored before EndGame, whose photo is aimed at currentWinner.
    currentWinner.Reset(leader);
    if (bestX >= mapSettings.mapEnd) EndGame();
    return leader;
}

void LevelManager::PlaceCrown() {
    for (const auto& ref : players) {
        DWalker* walker = ref.Get();
        // The crown comes off the others before the leader gets it, so two walkers never wear it
        // after this call.
        if (walker && !walker->isCurrentWinner && walker->crown && walker->crown->activeSelf())
            walker->crown->SetActive(false);
    }
    DWalker* winner = currentWinner.Get();
    // A leader still at x 5 or less gets no crown, so it does not change heads while the field is
    // bunched at the start.
    if (winner && XOf(winner) > 5.0f && winner->crown && !winner->crown->activeSelf())
        winner->crown->SetActive(true);
}

// One plus the number of rivals at or beyond the player. With the player at 98 and bots at 101 and
// 98, both bots count and the placing is 3.
std::int32_t LevelManager::GetPlayerPlacement() {
    const float playerX = XOf(player1.Get());
    std::int32_t placing = 1;
    // A tie counts against the player.
    if (mapSettings.mapPlayerCount >= 2 && player2 && XOf(player2.Get()) >= playerX) ++placing;
    if (mapSettings.mapPlayerCount == 3 && player3 && XOf(player3.Get()) >= playerX) ++placing;
    return placing;
}

void LevelManager::EndGame() {
    // A race ends once: a second end would show a second photo and pay a second burst.
    if (gameState == GameState::Ended) return;
    SetObjectActive(ingameUIPanel, false);
    SetObjectActive(drawingBox, false);
    if (endgameUIPanel)
        if (auto* screen = endgameUIPanel->GetComponent<EndgameUI>())
            screen->coinsEarnedThisRound = coinsCollectedThisLevel;
    // Activation runs EndgameUI::OnEnable, which asks this object for the placing; the walkers'
    // positions must therefore still be the final ones.
    SetObjectActive(endgameUIPanel, true);
    SetObjectActive(coinsPanel, true);
    if (placement_txt) {
        SetText(placement_txt, "----------------------- \n #" +
                                   std::to_string(GetPlayerPlacement()) +
                                   " PLACE \n-------------------");
        placement_txt->SetEnabled(true);
    }
    gameState = GameState::Ended;
    // Freezes the clock, so whatever the listeners of OnRaceEnded and the coin burst start
    // afterwards has to run on real time if it is to move.
    TakeSelfie();
    OnRaceEnded.Invoke(GetPlayerPlacement());
    if (coinsCollectedThisLevel > 0 && endgameCoinManager) endgameCoinManager->SpawnCoins();
}

void LevelManager::TakeSelfie() {
    GameManager* gm = GameManager::Instance;
    ::Refs* refs = gm ? gm->Refs.Get() : nullptr;
    // The follower has to go first, or its OnAfterFrame would keep pulling the rig back over its
    // target.
    if (refs && refs->followCam) engine::Destroy(refs->followCam.Get());
    // Gives 0 or 1: the side of the course the photo is taken from.
    const int side = engine::Random::Range(0, 2);
    // Without a winner's body the photo is taken around the origin.
    const glm::vec3 w = currentWinner && currentWinner->mainBody
                            ? currentWinner->mainBody->position()
                            : glm::vec3(0.0f);
    const float roll = engine::Random::Range(-15.0f, 15.0f);
    if (refs && refs->mainCam) {
        engine::Transform& cam = refs->mainCam->transform();
        if (side == 1) {
            // The camera stands 9 units further along the course than the winner and looks back at
            // it. A winner at (100, 2, 0) puts it at (109, 2, -3.85), or at z 3.85 on the other
            // side; the random roll tilts the picture by up to 15 degrees either way.
            cam.SetPosition({w.x + 9.0f, w.y, w.z - 3.85f});
            cam.SetEulerAngles({5.0f, -60.0f, roll});
        } else {
            cam.SetPosition({w.x + 9.0f, w.y, w.z + 3.85f});
            cam.SetEulerAngles({5.0f, -105.0f, roll});
        }
    }
    // Physics and game-time waits stop; the end-of-race screen runs on real time.
    engine::Time::SetTimeScale(0.0f);
}

// --- coins ---

void LevelManager::PickedCoin() {
    // Counts for this level alone; the saved balance does not change until the race is over.
    ++coinsCollectedThisLevel;
    OnCoinPicked.Invoke(coinsCollectedThisLevel);
}

void LevelManager::UICountCoinsCollected() {
    PersistentData* data = GameManager::CurrentData();
    if (!data) return;
    const float old = data->liveSaveData.playerCoins;
    const float balance = old + static_cast<float>(coinsCollectedThisLevel);
    // The record gets the full sum at once and only the label counts up. With 120 saved and 7
    // collected, a save made during the count already holds 127.
    data->liveSaveData.playerCoins = balance;
    OnCoinsCounted.Invoke(old, balance);
    engine::Ref<engine::Text> label = coins_txt;
    // Runs on real time because the photo has stopped the game clock. The callback holds its own
    // reference to the label and not this manager, so it does not depend on the manager still
    // being there.
    engine::Tweens::Value(old, balance, 1.0f, [label](float v) {
        SetText(label, std::to_string(static_cast<int>(v)));
    }).SetRealTime();
}

void LevelManager::GrantBonusCoins(int _multiplier) {
    // The burst comes before the check for a record, so it plays even when there is no balance to
    // pay into.
    if (endgameCoinManager) endgameCoinManager->SpawnCoins();
    PersistentData* data = GameManager::CurrentData();
    if (!data) return;
    // Paid in one step: a multiplier of 3 with 12 coins collected adds 36.
    data->liveSaveData.playerCoins += static_cast<float>(_multiplier * coinsCollectedThisLevel);
    SetText(coins_txt, CoinText(data->liveSaveData.playerCoins));
}
