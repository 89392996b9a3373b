/*
 * Decides what the end-of-race panel offers, carries out its buttons and builds the panel itself.
 * Activating the panel runs OnEnable, which settles whether a further level exists and whether the
 * player came first, then starts the winner's or the loser's routine. The winner's routine leaves
 * behind the drawn multiplier and whether the advert was offered; ShowUI reads the latter when the
 * buttons come back after HIDE. Retry, Next and Level1 first return waiting coins to the pool,
 * then save the record and load a scene.
 */
#include "game/race/EndgameUI.h"

#include <string>

#include <fmt/format.h>
#include <glm/glm.hpp>

#include "engine/core/World.h"
#include "engine/time/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/EndLevelBonusRewardedUnit.h"
#include "game/ads/SkipLevelRewardedUnit.h"
#include "game/ads/TavlinAdManager.h"
#include "game/data/PersistentData.h"
#include "game/frame/GameManager.h"
#include "game/frame/Refs.h"
#include "game/frame/YieldPool.h"
#include "game/race/EndgameCoinManager.h"
#include "game/race/LevelManager.h"
#include "game/uikit/UiKit.h"

namespace {

// Does nothing for an unset reference, so a panel built without some of its objects still works.
void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->SetActive(active);
}

// Null without a game manager or its Refs, and until a LevelManager has entered itself there in
// its OnCreate.
LevelManager* Level() {
    if (GameManager::Instance == nullptr || !GameManager::Instance->Refs) return nullptr;
    return GameManager::Instance->Refs->LevelManager.Get();
}

// The shared half second of real time (the world is frozen while the panel opens).
engine::WaitForSecondsRealtime RealHalfSecond() {
    // Takes the pooled wait when there is a pool and otherwise makes an equal one, so the panel
    // also opens without the game's shared objects.
    GameManager* gm = GameManager::Instance;
    if (const YieldPool* pool = gm ? gm->YieldPool.Get() : nullptr) return pool->yielder_real_half;
    return engine::WaitForSecondsRealtime{0.5f};
}

void CollectRemainingCoins() {
    if (LevelManager* level = Level(); level && level->endgameCoinManager)
        level->endgameCoinManager->CollectRemainingCoins();
}

// Saves the record with the level to continue from, then loads that level.
void SaveAndLoad(int buildIndex, bool setLevelLeftOff) {
    // Without a record nothing is saved, but the scene still loads, so the player is not stuck on
    // the panel.
    if (PersistentData* data = GameManager::CurrentData()) {
        // Must be set before SaveFile so that the file holds it. LevelManager::GoToSavedLevel
        // compares this index with the active scene; if it still named the old level, the scene
        // loaded below would send the player back there.
        if (setLevelLeftOff) data->liveSaveData.levelLeftOffIndex = buildIndex;
        data->SaveFile();
    }
    engine::SceneManager::LoadScene(buildIndex);
}

}  // namespace

void EndgameUI::OnEnable() {
    // Scene indices count from 0: with 6 scenes in the build the last has index 5, and 5 + 1 == 6.
    if (engine::SceneManager::GetActiveSceneIndex() + 1 ==
        engine::SceneManager::sceneCountInBuildSettings())
        areThereMoreLevels = false;
    LevelManager* level = Level();
    // The placing is worked out from where the walkers stand at this moment. Without a level
    // manager the player gets the retry buttons.
    if (level != nullptr && level->GetPlayerPlacement() == 1) {
        IsWinner = true;
        StartRoutine(delayed_setactive_win());
    } else {
        StartRoutine(delayed_setactive_retry());
    }
    if (!areThereMoreLevels && next_txt) next_txt->text = "AGAIN";
}

// Shows a winner's buttons. The multiplier is drawn and handed to the advert manager before the
// bonus button appears, so a press cannot come ahead of it.
engine::Routine EndgameUI::delayed_setactive_win() {
    {
        // A named wait: g++ 12 keeps the pieces of a longer co_await operand badly across the
        // suspension.
        const engine::WaitForSecondsRealtime half = RealHalfSecond();
        co_await half;
    }
    // Drawn once for the panel's opening. After the last level there is no bonus and the
    // multiplier stays 0.
    if (areThereMoreLevels) decidedBonus = DecideBonus();
    TavlinAdManager* ads = TavlinAdManager::Instance;
    if (ads) ads->RewardAmount = decidedBonus;
    if (areThereMoreLevels && bonus_txt)
        bonus_txt->text = fmt::format("WATCH VIDEO TO GET {0} MORE COINS",
                                      coinsEarnedThisRound * (decidedBonus + 1));
    // Asked once, here; the answer is kept because ShowUI must know later whether the bonus was on
    // offer.
    if (ads && ads->IsRewardedAdAvailableOfType<EndLevelBonusRewardedUnit>() && areThereMoreLevels)
        _showBonus = true;
    if (_showBonus) SetActive(bonus, true);
    if (areThereMoreLevels) {
        SetActive(hideui, true);
        SetActive(next, true);
    } else {
        // After the last level the message and LEVEL 1 take the place of NEXT. HIDE is not offered
        // with them, which is why HideUI leaves both alone.
        if (exhausted_txt) exhausted_txt->gameObject().SetActive(true);
        SetActive(level1, true);
    }
}

// Shows the buttons for a player who did not come first: retry in any case, and the skip when its
// advert is ready and there is a level to skip to.
engine::Routine EndgameUI::delayed_setactive_retry() {
    {
        // A named wait: g++ 12 keeps the pieces of a longer co_await operand badly across the
        // suspension.
        const engine::WaitForSecondsRealtime half = RealHalfSecond();
        co_await half;
    }
    SetActive(retry, true);
    SetActive(hideui, true);
    TavlinAdManager* ads = TavlinAdManager::Instance;
    if (ads && ads->IsRewardedAdAvailableOfType<SkipLevelRewardedUnit>() && areThereMoreLevels)
        SetActive(skipThisLevelButton, true);
}

// Small multipliers are common and large ones rare. Of the 1001 possible draws 750 give 2 or 3,
// 120 give 4 to 10, 120 give 10 to 19, 10 give 20 to 49, and a single one gives 50 to 1000.
std::int32_t EndgameUI::BonusForDraw(int a) {
    // Tested first, because 666 also lies in the range of the next line and would otherwise get a
    // small multiplier.
    if (a == 666) return engine::Random::Range(50, 1001);
    if (a <= 750) return engine::Random::Range(2, 4);
    if (a <= 870) return engine::Random::Range(4, 11);
    if (a <= 990) return engine::Random::Range(10, 20);
    return engine::Random::Range(20, 50);
}

std::int32_t EndgameUI::DecideBonus() {
    // The upper bound of an integer draw is left out, so 1001 gives 0 to 1000.
    return BonusForDraw(engine::Random::Range(0, 1001));
}

void EndgameUI::HideUI() {
    SetActive(bonus, false);
    SetActive(hideui, false);
    SetActive(next, false);
    SetActive(retry, false);
    SetActive(coinsPanel, false);
    SetActive(showuihiddeni, true);
}

// Brings back what the player's result allows, going by the flags set when the panel opened rather
// than by asking for the placing or the advert again.
void EndgameUI::ShowUI() {
    if (IsWinner) {
        // The bonus returns only if it was on offer and has not been pressed yet.
        if (!isBonusedAlready && _showBonus) SetActive(bonus, true);
        SetActive(hideui, true);
        SetActive(next, true);
    } else {
        SetActive(retry, true);
        SetActive(hideui, true);
    }
    SetActive(coinsPanel, true);
    SetActive(showuihiddeni, false);
}

void EndgameUI::Bonus() {
    if (TavlinAdManager* ads = TavlinAdManager::Instance) {
        // The bonus pays into this level's race, if it is still there when the advert pays.
        GameManager* gm = GameManager::Instance;
        engine::Ref<LevelManager> race = gm && gm->Refs ? gm->Refs->LevelManager : nullptr;
        // The receiver is registered before the advert is shown, so it is in place when the reward
        // arrives. The callback holds its own reference and tests it on paying, since the level
        // may be gone by then.
        EndLevelBonusRewardedUnit::PayInto([race](int multiplier) {
            if (race) race->GrantBonusCoins(multiplier);
        });
        ads->ShowRewardedAdOfType<EndLevelBonusRewardedUnit>();
    }
    SetActive(bonus, false);
    // One press uses up the bonus for this panel: the button goes now, and this flag keeps ShowUI
    // from bringing it back.
    isBonusedAlready = true;
}

void EndgameUI::InitiateSkipLevelAd() {
    if (TavlinAdManager* ads = TavlinAdManager::Instance)
        ads->ShowRewardedAdOfType<SkipLevelRewardedUnit>();
}

void EndgameUI::Retry() {
    if (TavlinAdManager* ads = TavlinAdManager::Instance) ads->GameCounter -= 1;
    CollectRemainingCoins();
    // The saved level stays as it is, because the player has not moved on.
    SaveAndLoad(engine::SceneManager::GetActiveSceneIndex(), false);
}

// Needs a following scene in the build; the winner's routine shows NEXT only when there is one.
// From level 3 it saves 4 as the level to continue from and loads scene 4.
void EndgameUI::Next() {
    CollectRemainingCoins();
    SaveAndLoad(engine::SceneManager::GetActiveSceneIndex() + 1, true);
}

void EndgameUI::Level1() {
    CollectRemainingCoins();
    // Index 1 is saved too, so the next start of the game also continues from level 1.
    SaveAndLoad(1, true);
}

// ---------------------------------------------------------------- the panel

namespace {

using engine::GameObject;
using glm::vec2;

// The panel's buttons stand on the bottom edge of the window, where a thumb reaches them in
// any window shape.
uikit::Spot FromBottom(vec2 position, vec2 size) {
    // The anchor is the middle of the bottom edge: x counts from the centre and y upwards from the
    // edge.
    return uikit::Spot{{0.5f, 0.0f}, position, size};
}

// A button that calls `action` on the panel; returns its object (inactive).
GameObject* PanelButton(engine::World& world, EndgameUI* ui, const std::string& name,
                        engine::Transform& parent, vec2 position, vec2 size, glm::vec4 color,
                        const std::string& caption, float fontSize, void (EndgameUI::*action)(),
                        engine::Text** captionOut = nullptr,
                        glm::vec4 captionColor = uikit::theme().ink) {
    engine::Button* button =
        uikit::CaptionButtonAt(world, name, &parent, FromBottom(position, size), caption, color,
                               fontSize, captionOut, captionColor);
    // Bound for the panel's life, as the scene binds it.
    button->onClick.Add(ui, [ui, action] { (ui->*action)(); });
    // Hidden from the start, so that what is offered depends on the two routines, HideUI and
    // ShowUI.
    button->gameObject().SetActive(false);
    return &button->gameObject();
}

}  // namespace

EndgameUI* BuildEndgameUIPanel(engine::World& world, engine::Transform& parent,
                               engine::GameObject* coinsPanel) {
    engine::World::BuildScope scope(world);
    GameObject* panel = world.CreateObject("EndgameUIPanel", &parent);
    panel->AddComponent<engine::RectTransform>()->StretchToParent();
    // Added before the buttons, because their click handlers are bound to this object.
    auto* ui = panel->AddComponent<EndgameUI>();
    engine::Transform& t = panel->transform();

    const uikit::Theme& th = uikit::theme();
    engine::Text* nextText = nullptr;
    engine::Text* bonusText = nullptr;
    // NEXT, RETRY and LEVEL 1 share one place, since an outcome shows just one of them. BONUS and
    // the skip button share the place above for the same reason.
    ui->next.Reset(PanelButton(world, ui, "NextButton", t, {0, 400}, {620, 170}, th.green, "NEXT",
                               64.0f, &EndgameUI::Next, &nextText));
    // The caption is empty until the winner's routine writes it, as it depends on the drawn
    // multiplier.
    ui->bonus.Reset(PanelButton(world, ui, "BonusButton", t, {0, 620}, {860, 190}, th.gold, "",
                                46.0f, &EndgameUI::Bonus, &bonusText));
    ui->retry.Reset(PanelButton(world, ui, "RetryButton", t, {0, 400}, {620, 170}, th.green,
                                "RETRY", 64.0f, &EndgameUI::Retry));
    // Pale letters on the deep blue: dark ones would not stand out from it.
    ui->skipThisLevelButton.Reset(PanelButton(world, ui, "SkipLevelButton", t, {0, 620}, {860, 170},
                                              th.blue, "WATCH VIDEO TO SKIP LEVEL", 46.0f,
                                              &EndgameUI::InitiateSkipLevelAd, nullptr, th.paper));
    ui->level1.Reset(PanelButton(world, ui, "Level1Button", t, {0, 400}, {620, 170}, th.green,
                                 "LEVEL 1", 64.0f, &EndgameUI::Level1));
    ui->hideui.Reset(PanelButton(world, ui, "HideUIButton", t, {400, 120}, {200, 110}, th.grey,
                                 "HIDE", th.smallTextSize, &EndgameUI::HideUI));
    // Stands exactly where HIDE does, so the two swap under the same thumb.
    ui->showuihiddeni.Reset(PanelButton(world, ui, "ShowUIButton", t, {400, 120}, {200, 110},
                                        th.grey, "SHOW", th.smallTextSize, &EndgameUI::ShowUI));
    // In a wide window HIDE and SHOW go to the window's lower right corner, beside the photo
    // rather than under the middle of it.
    for (GameObject* corner : {ui->hideui.Get(), ui->showuihiddeni.Get()})
        uikit::PlaceWhenWide(*corner, {{1.0f, 0.0f}, {-190.0f, 110.0f}, {240.0f, 120.0f}});
    ui->next_txt.Reset(nextText);
    ui->bonus_txt.Reset(bonusText);

    engine::Text* exhausted =
        uikit::LabelAt(world, "ExhaustedText", &t, FromBottom({0, 760}, {900, 260}),
                       "YOU HAVE RACED EVERY LEVEL!\nNEW COURSES ARE ON THE WAY.", 56.0f, th.paper);
    // On a dark panel: the photo behind it may be pale sand or sky.
    exhausted->backdropColor = {th.ink.r, th.ink.g, th.ink.b, 0.85f};
    exhausted->backdropPadding = {40.0f, 24.0f};
    exhausted->gameObject().SetActive(false);
    ui->exhausted_txt.Reset(exhausted);

    ui->coinsPanel.Reset(coinsPanel);
    // Stays inactive until LevelManager::EndGame has written the coins; that activation is what
    // starts OnEnable and with it the half-second wait.
    panel->SetActive(false);
    return ui;
}
