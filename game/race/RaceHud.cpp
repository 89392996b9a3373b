/*
 * Three components that poll the level every frame and carry its state to the screen: the coin
 * count to a label, the walkers' body colours to the minimap sliders, and the bots' bodies to the
 * occlusion fade. Only the coin counter remembers anything between frames, so that it touches its
 * label just when the number changes. Each does nothing while its references are unset.
 */
#include "game/race/RaceHud.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OcclusionFade.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/race/LevelManager.h"
#include "game/walker/DWalker.h"

void RaceCoinCounter::OnFrame() {
    if (!label || !level) return;
    const int coins = level->coinsCollectedThisLevel;
    if (coins == shown_) return;
    // The first value only fills the label, because shown_ starts at -1; after that 0 to 1 pops,
    // while a drop changes the text without a pop.
    const bool more = coins > shown_ && shown_ >= 0;
    shown_ = coins;
    label->text = std::to_string(coins);
    if (more) {
        label->transform().SetLocalScale(glm::vec3(1.35f));
        engine::Tweens::Scale(label->gameObject(), glm::vec3(1.0f), 0.25f)
            .SetEase(engine::Ease::OutBack);
    }
}

void MinimapColours::OnFrame() {
    if (!level) return;
    const engine::Ref<DWalker>* walkers[3] = {&level->player1, &level->player2, &level->player3};
    const engine::Ref<engine::Slider>* markers[3] = {&level->minimap1, &level->minimap2,
                                                     &level->minimap3};
    // Walkers and markers pair up by index, so both arrays must keep the same slot order. A slot
    // with something missing is skipped and tried again next frame.
    for (int i = 0; i < 3; ++i) {
        const DWalker* w = walkers[i]->Get();
        engine::Slider* marker = markers[i]->Get();
        if (!w || !w->mainBody || !marker || !marker->fillRect) continue;
        const auto* look = w->mainBody->gameObject().GetComponent<engine::MeshRenderer>();
        auto* fill = marker->fillRect->gameObject().GetComponent<engine::Image>();
        if (!look || !look->material || !fill) continue;
        // Alpha is forced to 1, so a see-through body still gets a solid bar.
        fill->color = glm::vec4(glm::vec3(look->material->color), 1.0f);
        // The marker at the bar's end is the walker's head in its colour.
        if (marker->handleRect)
            if (auto* head = marker->handleRect->gameObject().GetComponent<engine::Image>())
                head->color = fill->color;
    }
}

void BotsInView::OnFrame() {
    if (!level || !fade) return;
    for (const engine::Ref<DWalker>* slot : {&level->player2, &level->player3})
        if (DWalker* w = slot->Get(); w && w->mainBody)
            fade->AlsoKeepInView(w->mainBody.Get(), kBodyRadius);
}
