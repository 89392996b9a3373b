#include "game/race/EndPhotoNotes.h"

#include <fmt/format.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/frame/GameManager.h"
#include "game/frame/Refs.h"
#include "game/race/EndBanner.h"
#include "game/race/GameState.h"
#include "game/race/LevelManager.h"
#include "game/walker/DWalker.h"

namespace {

void Show(const engine::Ref<engine::Text>& text, bool show) {
    if (text && text->enabled() != show) text->SetEnabled(show);
}

// A label's rectangle on the screen with the backdrop drawn around it.
engine::Rect WithBackdrop(const engine::Text& text) {
    engine::RectTransform* rt = text.rectTransform();
    engine::Rect r = rt->ScreenBounds();
    const engine::Rect local = rt->rect();
    const float scale = local.height > 0.0f ? r.height / local.height : 0.0f;
    const glm::vec2 pad = text.backdropPadding * scale;
    return {r.x - pad.x, r.y - pad.y, r.width + 2.0f * pad.x, r.height + 2.0f * pad.y};
}

}  // namespace

std::string EndPhotoNotes::WinnerLine(const DWalker& winner, float ahead) {
    std::string colour;
    const auto* look = winner.mainBody
                           ? winner.mainBody->gameObject().GetComponent<engine::MeshRenderer>()
                           : nullptr;
    if (look && look->material) colour = look->material->name;
    // "bot red" names its colour last.
    if (const auto space = colour.rfind(' '); space != std::string::npos)
        colour = colour.substr(space + 1);
    std::transform(colour.begin(), colour.end(), colour.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (colour.empty()) colour = "A RIVAL";
    const int metres = std::max(1, static_cast<int>(std::lround(ahead)));
    return fmt::format("{} WON, {} M AHEAD", colour, metres);
}

int EndPhotoNotes::ChoosePlace(const std::optional<engine::Rect>& over,
                               const std::optional<engine::Rect>& under,
                               const std::vector<engine::Rect>& keepOff) {
    const auto clear = [&](const std::optional<engine::Rect>& r) {
        return r && std::none_of(keepOff.begin(), keepOff.end(),
                                 [&](const engine::Rect& k) { return r->Overlaps(k); });
    };
    if (clear(over)) return 0;
    if (clear(under)) return 1;
    return -1;
}

namespace {

// How wide a label is drawn on the screen (pixels): its letters with their outline and panel.
float DrawnWidth(const engine::Text& text) {
    std::vector<engine::Vertex2D> drawn;
    engine::UiPainter painter(false, &drawn);
    text.Paint(painter);
    if (drawn.empty()) return 0.0f;
    float lo = drawn[0].position.x, hi = lo;
    for (const engine::Vertex2D& v : drawn) {
        lo = std::min(lo, v.position.x);
        hi = std::max(hi, v.position.x);
    }
    return hi - lo;
}

}  // namespace

void EndPhotoNotes::MatchPlates() {
    auto* placing = gameObject().GetComponent<engine::Text>();
    engine::Text* note = winnerNote.Get();
    if (!placing || !note) return;
    if (!placingPadding_) placingPadding_ = placing->backdropPadding.x;
    if (!notePadding_) notePadding_ = note->backdropPadding.x;
    float placingPad = *placingPadding_, notePad = *notePadding_;
    const engine::RectTransform* rect = placing->rectTransform();
    const float units = rect ? rect->rect().height : 0.0f;
    const float pixels = rect ? rect->ScreenBounds().height : 0.0f;
    if (placing->enabled() && note->enabled() && units > 0.0f && pixels > 0.0f) {
        // Both as built, then the narrower padded out by half the difference on each side (in
        // canvas units, as paddings are).
        const glm::vec2 placingWas = placing->backdropPadding, noteWas = note->backdropPadding;
        placing->backdropPadding.x = placingPad;
        note->backdropPadding.x = notePad;
        const float gap = (DrawnWidth(*note) - DrawnWidth(*placing)) * 0.5f * units / pixels;
        placing->backdropPadding = placingWas;
        note->backdropPadding = noteWas;
        if (gap > 0.0f)
            placingPad += gap;
        else
            notePad -= gap;
    }
    for (auto [text, pad] : {std::pair{placing, placingPad}, std::pair{note, notePad}}) {
        if (std::abs(text->backdropPadding.x - pad) < 0.5f) continue;
        text->backdropPadding.x = pad;
        text->SetAllDirty();
    }
}

void EndPhotoNotes::OnAfterFrame() {
    GameManager* gm = GameManager::Instance;
    ::Refs* refs = gm ? gm->Refs.Get() : nullptr;
    LevelManager* level = refs ? refs->LevelManager.Get() : nullptr;
    const bool ended = level && level->gameState == GameState::Ended;
    const bool hidden = hiddenWhile && hiddenWhile->activeInHierarchy();
    if (!ended || hidden) {
        Show(youTag, false);
        Show(winnerNote, false);
        return;
    }
    DWalker* player = level->player1.Get();
    DWalker* winner = level->currentWinner.Get();
    if (!noted_ && winnerNote && player && winner && winner != player && player->mainBody &&
        winner->mainBody) {
        winnerNote->text =
            WinnerLine(*winner, winner->mainBody->position().x - player->mainBody->position().x);
        noted_ = true;
    }
    // Raced alone, the placing is not a win over anyone: the line says it was a solo run.
    if (!noted_ && winnerNote && level->mapSettings.mapPlayerCount <= 1) {
        winnerNote->text = kSoloLine;
        noted_ = true;
    }
    const bool solo = winnerNote && winnerNote->text == kSoloLine;
    Show(winnerNote,
         noted_ && !(solo && soloLineGivesWayTo && soloLineGivesWayTo->activeInHierarchy()));
    MatchPlates();

    // The tag floats over the player's body, where the photo shows it.
    const engine::Camera* cam = camera ? camera.Get() : (refs ? refs->mainCam.Get() : nullptr);
    engine::RectTransform* rect = youTag ? youTag->rectTransform() : nullptr;
    engine::RectTransform* parent = rect ? rect->parentRect() : nullptr;
    if (!cam || !player || !player->mainBody || !parent) {
        Show(youTag, false);
        return;
    }
    // The tag's anchor is its parent's middle. Over the body its pivot is its bottom, under the
    // body its top. Near the photo's edges it would not fit whole (on any window shape): there
    // it stays away.
    const engine::Rect area = parent->rect();
    const auto placeAt = [&](glm::vec3 offset, float pivotY) -> std::optional<engine::Rect> {
        const glm::vec3 s = cam->WorldToScreenPoint(player->mainBody->position() + offset);
        const bool onScreen = s.z > 0.0f && s.x >= 0.0f && s.y >= 0.0f &&
                              s.x <= static_cast<float>(engine::Screen::width()) &&
                              s.y <= static_cast<float>(engine::Screen::height());
        const auto local = onScreen ? parent->ScreenToLocal(glm::vec2(s)) : std::nullopt;
        if (!local) return std::nullopt;
        const glm::vec2 at = *local - area.center();
        // The whole tag inside the window, whatever its shape: beside the point by half its
        // width, above it (pivot at the bottom) or below it (pivot at the top) by its height.
        const glm::vec2 tag = rect->rect().size();
        const glm::vec2 half = area.size() * 0.5f;
        const float top = pivotY > 0.5f ? at.y : at.y + tag.y;
        const float bottom = pivotY > 0.5f ? at.y - tag.y : at.y;
        if (std::abs(at.x) + tag.x * 0.5f > half.x || top > half.y || bottom < -half.y)
            return std::nullopt;
        rect->pivot = {0.5f, pivotY};
        youTag->alignment =
            pivotY > 0.5f ? engine::TextAnchor::UpperCenter : engine::TextAnchor::LowerCenter;
        rect->SetAnchoredPosition(at);
        return rect->ScreenBounds();
    };
    // The placing banner and the line under it stay readable: the tag keeps off them.
    std::vector<engine::Rect> keepOff;
    engine::Rect drawn;
    if (const auto* banner = gameObject().GetComponent<EndBanner>();
        banner && banner->Footprint(&drawn)) {
        keepOff.push_back(drawn);
    } else {
        for (const engine::Text* text :
             {gameObject().GetComponent<engine::Text>(), winnerNote.Get()})
            if (text && text->enabled()) keepOff.push_back(WithBackdrop(*text));
    }
    const glm::vec3 overBody(0, 1.6f, 0), underBody(0, -1.0f, 0);
    const auto under = placeAt(underBody, 1.0f);
    const auto over = placeAt(overBody, 0.0f);
    const int place = ChoosePlace(over, under, keepOff);
    if (place == 1) placeAt(underBody, 1.0f);
    Show(youTag, place >= 0);
}
