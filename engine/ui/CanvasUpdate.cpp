/*
 * Turns the canvas hierarchy into a flat, ordered list of graphics with clips, and runs layout,
 * painting and hit testing over the enabled root canvases. Painting walks the list forwards and
 * raycasting walks it backwards, so what is drawn last is hit first. Both read positions that the
 * layout pass wrote into the transforms, so LayoutCanvases should run before them in a frame. The
 * lookups by name at the end go through the world's objects instead of the list.
 */
#include "engine/ui/CanvasUpdate.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Selectable.h"

namespace engine {
namespace {

std::vector<Canvas*> RootCanvases(const World& world) {
    std::vector<Canvas*> roots;
    for (Canvas* c : Canvas::enabledCanvases())
        if (&c->world() == &world && !c->gameObject().IsDestroying() && c->isRootCanvas())
            roots.push_back(c);
    // The sort is stable so that canvases with equal sortingOrder keep the order in which they
    // were enabled.
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    return roots;
}

// No value means unclipped, while a rectangle of zero size means nothing shows, so the two must
// stay distinct. Spans 0 to 100 and 150 to 200 give x0 = 150 and x1 = 100, and the negative width
// becomes 0.
std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
    if (!a) return b;
    const float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
    const float x1 = std::min(a->x + a->width, b.x + b.width);
    const float y1 = std::min(a->y + a->height, b.y + b.height);
    return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The clip is passed by value, so a mask narrows its own object and everything below it but not
// its siblings. An inactive object ends the walk for its whole subtree, whereas a disabled
// component is merely skipped.
void Collect(const Transform& t, std::optional<Rect> clip, std::vector<CanvasEntry>& out) {
    const GameObject& o = t.gameObject();
    if (!o.activeSelf() || o.IsDestroying()) return;
    // One look at each component: a mask first (it clips its own object's pictures too).
    const size_t first = out.size();
    for (const auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c.get())) {
            out.push_back({g, std::nullopt});
        } else if (auto* m = dynamic_cast<RectMask*>(c.get())) {
            if (auto r = m->ScreenClip()) clip = Intersect(clip, *r);
        }
    }
    // Clips are filled in after the loop because a mask may come later in the component list than
    // the graphic it clips. Entries from first onwards belong to this object alone, since the
    // children have not been visited yet.
    for (size_t i = first; i < out.size(); ++i)
        out[i].clip = clip;
    for (const Transform* child : t.children())
        Collect(*child, clip, out);
}

void Layout(Transform& t, bool root) {
    GameObject& o = t.gameObject();
    if (!o.activeSelf() || o.IsDestroying()) return;
    // Components are gathered first so that the steps below run in a fixed order, rectangle, then
    // grid, then visuals, whatever order they were added in. At most four selectables per object
    // are updated.
    RectTransform* rt = nullptr;
    GridLayoutGroup* grid = nullptr;
    Selectable* selectables[4] = {};
    int selectableCount = 0;
    for (const auto& c : o.components()) {
        Component* p = c.get();
        if (auto* r = dynamic_cast<RectTransform*>(p))
            rt = r;
        else if (auto* gr = dynamic_cast<GridLayoutGroup*>(p))
            grid = gr;
        else if (auto* s = dynamic_cast<Selectable*>(p); s && selectableCount < 4)
            selectables[selectableCount++] = s;
    }
    // The root's transform was already set by UpdateRoot, so its own anchors are not applied.
    // Parents are laid out before their children.
    if (rt && !root) rt->ApplyLayout();
    if (grid && grid->enabled()) grid->SetLayout();
    for (int i = 0; i < selectableCount; ++i)
        selectables[i]->UpdateVisuals();
    for (Transform* child : t.children())
        Layout(*child, false);
}

}  // namespace

std::vector<CanvasEntry> CollectCanvasGraphics(const World& world) {
    std::vector<CanvasEntry> out;
    for (Canvas* c : RootCanvases(world))
        Collect(c->transform(), std::nullopt, out);
    return out;
}

void LayoutCanvases(World& world) {
    for (Canvas* c : RootCanvases(world)) {
        // UpdateRoot puts the object's origin at the screen centre, so the pivot has to be the
        // middle of the rectangle for the canvas to cover the screen evenly.
        if (RectTransform* rt = c->gameObject().GetComponent<RectTransform>())
            rt->pivot = glm::vec2(0.5f);
        c->UpdateRoot();
        Layout(c->transform(), true);
    }
}

size_t DrawCanvases(const World& world, UiPainter& painter) {
    // The painter may already hold triangles, so the result is the difference from this count.
    const size_t before = painter.triangleCount();
    for (const CanvasEntry& e : CollectCanvasGraphics(world)) {
        std::optional<glm::ivec4> clip;
        if (e.clip) {
            // Edges are rounded, not the width, so clips that share an edge still meet exactly.
            // With x = 10.4 and width 20.3 the edges become 10 and 31, a width of 21, and a
            // neighbour starting at 30.7 also begins at 31.
            const int x0 = static_cast<int>(std::floor(e.clip->x + 0.5f));
            const int y0 = static_cast<int>(std::floor(e.clip->y + 0.5f));
            const int x1 = static_cast<int>(std::floor(e.clip->x + e.clip->width + 0.5f));
            const int y1 = static_cast<int>(std::floor(e.clip->y + e.clip->height + 0.5f));
            clip = glm::ivec4(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
            if (clip->z == 0 || clip->w == 0) continue;  // clipped away entirely
            // A cell of a long strip far outside its window is not painted at all.
            if (e.graphic->PaintsInsideRect()) {
                if (const RectTransform* rt = e.graphic->rectTransform()) {
                    const Rect b = rt->ScreenBounds();
                    if (b.x >= e.clip->x + e.clip->width || b.x + b.width <= e.clip->x ||
                        b.y >= e.clip->y + e.clip->height || b.y + b.height <= e.clip->y)
                        continue;
                }
            }
        }
        painter.SetClip(clip);
        e.graphic->Paint(painter);
    }
    // Removes the last entry's clip so that it does not affect whatever is painted next.
    painter.SetClip(std::nullopt);
    return painter.triangleCount() - before;
}

std::vector<GameObject*> RaycastCanvases(const World& world, const glm::vec2& screen) {
    std::vector<GameObject*> hits;
    const std::vector<CanvasEntry> entries = CollectCanvasGraphics(world);
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const Graphic* g = it->graphic;
        if (!g->raycastTarget) continue;
        // The test uses the unrounded clip, unlike painting, which rounds it to whole pixels.
        if (it->clip && !it->clip->Contains(screen)) continue;
        const RectTransform* rt = g->rectTransform();
        if (!rt || !rt->ContainsScreenPoint(screen)) continue;
        hits.push_back(&g->gameObject());
    }
    return hits;
}

// When several objects share the name, one that is not interactable or has no RectTransform is
// passed over and the search continues with the next.
std::optional<glm::vec2> ScreenCenterOfElement(const World& world, const std::string& name) {
    for (const auto& o : world.objects()) {
        if (o->name() != name || !o->activeInHierarchy() || o->IsDestroying()) continue;
        // A control shown but not taking presses (greyed out) is not there for a click yet.
        if (const Selectable* s = o->GetComponent<Selectable>(); s && !s->IsInteractable())
            continue;
        if (const RectTransform* rt = o->GetComponent<RectTransform>())
            return rt->LocalToScreen(rt->rect().center());
    }
    return std::nullopt;
}

std::optional<glm::vec4> ScreenRectOfElement(const World& world, const std::string& name) {
    for (const auto& o : world.objects()) {
        if (o->name() != name || !o->activeInHierarchy() || o->IsDestroying()) continue;
        if (const RectTransform* rt = o->GetComponent<RectTransform>()) {
            const Rect b = rt->ScreenBounds();
            return glm::vec4(b.x, b.y, b.width, b.height);
        }
    }
    return std::nullopt;
}

}  // namespace engine
