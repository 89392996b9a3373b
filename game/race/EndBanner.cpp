/*
 * Moves the end-of-race banner to the place on the screen where it covers the least of the
 * walkers. After each frame it projects the walkers' meshes to screen rectangles, measures what
 * the banner really draws, and tries that shape at every slot height in the middle, at the right
 * and at the left. ChooseSlot picks the winner, which is written back as anchors and an offset.
 * Measuring and comparing are done in screen pixels; only the final offset and size are in the
 * parent's units.
 */
#include "game/race/EndBanner.h"

#include <algorithm>
#include <glm/glm.hpp>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/frame/GameManager.h"
#include "game/frame/Refs.h"
#include "game/race/LevelManager.h"
#include "game/walker/DWalker.h"

namespace {

// Spans 0 to 100 and 60 to 160 share min(100, 160) - max(0, 60) = 40. Both sides must be positive:
// two negative ones, from rectangles apart in both directions, would multiply to a false overlap.
float OverlapArea(const engine::Rect& a, const engine::Rect& b) {
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 0.0f && h > 0.0f ? w * h : 0.0f;
}

}  // namespace

// Adds up the overlap with each walker, so an area where two walkers overlap counts twice. Gives
// -1 only for an empty slot list; with no walkers the first slot wins.
int EndBanner::ChooseSlot(const std::vector<engine::Rect>& slots,
                          const std::vector<engine::Rect>& walkers) {
    int best = -1;
    float least = std::numeric_limits<float>::max();
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
        float covered = 0.0f;
        for (const engine::Rect& w : walkers)
            covered += OverlapArea(slots[static_cast<std::size_t>(i)], w);
        // Strictly less, so a tie keeps the earlier slot and the order of the list acts as
        // preference.
        if (covered < least) {
            least = covered;
            best = i;
        }
    }
    return best;
}

bool EndBanner::ScreenBounds(const engine::Camera& camera, const engine::GameObject& walker,
                             engine::Rect* out) {
    std::vector<engine::MeshRenderer*> renderers;
    walker.GetComponentsInChildren<engine::MeshRenderer>(renderers);
    // Starts inside out, so the first corner in front of the camera sets both ends.
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    bool any = false;
    for (engine::MeshRenderer* r : renderers) {
        if (!r->enabled()) continue;
        auto* filter = r->gameObject().GetComponent<engine::MeshFilter>();
        if (!filter || !filter->mesh || filter->mesh->vertices().empty()) continue;
        const glm::vec3 a = filter->mesh->boundsMin() * r->drawScale,
                        b = filter->mesh->boundsMax() * r->drawScale;
        const glm::mat4 m = r->transform().localToWorldMatrix();
        // The three bits of k pick the low or high end on x, y and z: k = 5 gives b.x, a.y, b.z.
        // All eight are needed because a rotated box can reach furthest at any corner.
        for (int k = 0; k < 8; ++k) {
            const glm::vec3 corner((k & 1) ? b.x : a.x, (k & 2) ? b.y : a.y, (k & 4) ? b.z : a.z);
            const glm::vec3 s = camera.WorldToScreenPoint(glm::vec3(m * glm::vec4(corner, 1.0f)));
            if (s.z <= 0.0f) continue;  // behind the camera
            lo = glm::min(lo, glm::vec2(s));
            hi = glm::max(hi, glm::vec2(s));
            any = true;
        }
    }
    // The output stays untouched when nothing was in front of the camera, so callers must test the
    // result.
    if (any && out) *out = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    return any;
}

bool EndBanner::Footprint(engine::Rect* out) const {
    std::vector<engine::Text*> texts;
    gameObject().GetComponentsInChildren<engine::Text>(texts);
    std::vector<engine::Vertex2D> drawn;
    // The painter collects vertices in the list, so the measure includes whatever the labels paint
    // beyond their rectangles.
    engine::UiPainter painter(false, &drawn);
    for (const engine::Text* t : texts)
        if (t->enabled() && t->gameObject().activeInHierarchy()) t->Paint(painter);
    if (drawn.empty()) return false;
    glm::vec2 lo = drawn[0].position, hi = lo;
    for (const engine::Vertex2D& v : drawn) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    if (out) *out = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    return true;
}

void EndBanner::OnAfterFrame() {
    auto* text = gameObject().GetComponent<engine::Text>();
    auto* rect = gameObject().GetComponent<engine::RectTransform>();
    if (!text || !text->enabled() || !rect) return;
    // Hidden by scale, so the placing text and its state stay as the race left them.
    const bool hide = hiddenWhile && hiddenWhile->activeInHierarchy();
    // The scale is written only when the state changes.
    if (hide != hidden_) {
        hidden_ = hide;
        transform().SetLocalScale(glm::vec3(hide ? 0.0f : 1.0f));
    }
    if (hide) return;
    engine::RectTransform* parent = rect->parentRect();
    if (!parent) return;
    GameManager* gm = GameManager::Instance;
    ::Refs* refs = gm ? gm->Refs.Get() : nullptr;
    const engine::Camera* cam = camera ? camera.Get() : (refs ? refs->mainCam.Get() : nullptr);
    if (!cam) return;

    std::vector<const engine::GameObject*> targets;
    for (const auto& w : walkers)
        if (w) targets.push_back(w.Get());
    // The level's players stand in only when the list itself is empty, not when its entries are
    // null.
    if (walkers.empty() && refs && refs->LevelManager)
        for (const auto& p : refs->LevelManager->players)
            if (p && p->mainBody) targets.push_back(&p->mainBody->gameObject());
    std::vector<engine::Rect> taken;
    for (const engine::GameObject* w : targets) {
        engine::Rect r;
        if (ScreenBounds(*cam, *w, &r)) taken.push_back(r);
    }

    // The places on the screen: what the banner draws now, moved to each slot's height and to
    // each side. Without text yet it is as wide as its rectangle.
    const engine::Rect area = parent->ScreenBounds();
    const engine::Rect own = parent->rect();
    // Pixels per unit of the parent: 1000 units drawn 1500 pixels high give 1.5, and the margin
    // below becomes 30 pixels.
    const float unit = own.height > 0.0f ? area.height / own.height : 1.0f;
    const engine::Rect box = rect->ScreenBounds();
    engine::Rect drawn;
    if (!Footprint(&drawn)) drawn = box;
    // The drawn banner relative to its rectangle's middle, which the slot's height sets.
    const glm::vec2 middle(box.x + box.width * 0.5f, box.y + box.height * 0.5f);
    // Taken relative to the middle, so where the banner stood last frame drops out and only its
    // shape counts.
    const glm::vec2 offset = glm::vec2(drawn.x, drawn.y) - middle;
    const float margin = 20.0f * unit;
    const float centreX = area.x + area.width * 0.5f * (rect->anchorMin.x + rect->anchorMax.x);
    // How far the banner moves to stand at the right or the left edge (0 where it is too wide).
    const float toRight =
        std::max(0.0f, area.x + area.width - margin - drawn.width - (centreX + offset.x));
    // With a window 1000 wide, a margin of 20 and a centred banner 400 wide, its left edge is at
    // 300: toRight is 980 - 400 - 300 = 280 and toLeft is 20 - 300 = -280.
    const float toLeft = std::min(0.0f, area.x + margin - (centreX + offset.x));
    const float shifts[] = {0.0f, toRight, toLeft};
    const int sides[] = {0, 1, -1};
    std::vector<engine::Rect> placed;
    for (float shift : shifts)
        for (float s : slots)
            placed.push_back({centreX + shift + offset.x, area.y + area.height * s + offset.y,
                              drawn.width, drawn.height});
    const int chosen = ChooseSlot(placed, taken);
    // Happens only without slots, and must leave before the divisions by their count.
    if (chosen < 0) return;
    const std::size_t count = slots.size();
    // The places were added side by side, all slots of one side together. With three slots, place
    // 4 is slot 4 % 3 = 1 on side 4 / 3 = 1, the right edge.
    slot_ = static_cast<int>(static_cast<std::size_t>(chosen) % count);
    side_ = sides[static_cast<std::size_t>(chosen) / count];
    const float at = slots[static_cast<std::size_t>(slot_)];
    const float shift = shifts[static_cast<std::size_t>(chosen) / count];
    // Both vertical anchors go to the slot's height with the pivot in the middle, so the banner
    // centres on it. The shift is divided by unit to turn pixels back into the parent's units.
    rect->Set({rect->anchorMin.x, at}, {rect->anchorMax.x, at}, {0.5f, 0.5f},
              {unit > 0.0f ? shift / unit : 0.0f, 0.0f}, {rect->sizeDelta.x, height});
}
