/*
 * Keeps an element's anchored position and its transform's local position in step. ApplyLayout
 * writes the first into the second, and Sync reads it back when the transform's stamp shows a move
 * from elsewhere. Sizes come from above: rect asks the parent's rect, until a root canvas supplies
 * its own size. The screen functions map that rectangle through the world matrix.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

void RectTransform::OnCreate() {
    Sync();
}

RectTransform* RectTransform::parentRect() const {
    Transform* p = transform().parent();
    if (!p) return nullptr;
    const size_t count = p->gameObject().components().size();
    // The component count is part of the key, so a RectTransform added to the parent later is
    // found.
    if (parentLookup_.key != p || parentLookup_.componentCount != count ||
        parentCache_.IsDestroyed()) {
        parentCache_.Reset(p->gameObject().GetComponent<RectTransform>());
        parentLookup_ = {p, count};
    }
    return parentCache_.Get();
}

const Canvas* RectTransform::RootCanvas() const {
    const Transform* p = transform().parent();
    const size_t count = gameObject().components().size();
    // The initial count of size_t(-1) forces the first lookup even without a parent, when the null
    // key would already match.
    if (canvasLookup_.key != p || canvasLookup_.componentCount != count ||
        canvasCache_.IsDestroyed()) {
        canvasCache_.Reset(gameObject().GetComponent<Canvas>());
        canvasLookup_ = {p, count};
    }
    const Canvas* c = canvasCache_.Get();
    return c && c->isRootCanvas() ? c : nullptr;
}

Rect RectTransform::rect() const {
    glm::vec2 size = sizeDelta;
    if (const Canvas* canvas = RootCanvas()) {
        size = canvas->size();
    } else if (const RectTransform* parent = parentRect()) {
        // A parent 800 wide, anchors 0.25 to 0.75 and a sizeDelta of 20 give a width of 420.
        size = parent->rect().size() * (anchorMax - anchorMin) + sizeDelta;
    }
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

glm::vec2 RectTransform::AnchorReference() const {
    const RectTransform* parent = parentRect();
    if (!parent) return glm::vec2(0.0f);
    const Rect pr = parent->rect();
    // With equal anchors the pivot drops out; with anchors 0 and 1 the pivot itself is the
    // fraction.
    const glm::vec2 anchor = anchorMin + (anchorMax - anchorMin) * pivot;
    return pr.min() + pr.size() * anchor;
}

void RectTransform::Sync() const {
    // Somebody moved the transform (a tween, game code): that is the element's new place.
    if (transform().LocalStamp() != appliedStamp_) {
        // Measured from the reference last applied, since the local position was written against
        // it: a reference of 400 and a transform moved to 430 give 30.
        anchoredPosition_ = glm::vec2(transform().localPosition()) - appliedReference_;
        appliedStamp_ = transform().LocalStamp();
    }
}

glm::vec2 RectTransform::anchoredPosition() const {
    Sync();
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(const glm::vec2& p) {
    // Takes in a pending outside move first; otherwise the Sync in ApplyLayout would overwrite the
    // new position with it.
    Sync();
    anchoredPosition_ = p;
    ApplyLayout();
}

void RectTransform::Set(glm::vec2 aMin, glm::vec2 aMax, glm::vec2 pv, glm::vec2 position,
                        glm::vec2 size) {
    Sync();
    anchorMin = aMin;
    anchorMax = aMax;
    pivot = pv;
    sizeDelta = size;
    anchoredPosition_ = position;
    ApplyLayout();
}

void RectTransform::StretchToParent() {
    Set({0, 0}, {1, 1}, pivot, {0, 0}, {0, 0});
}

void RectTransform::ApplyLayout() {
    // Must run before appliedReference_ changes, or an outside move would be measured from the
    // wrong point.
    Sync();
    const glm::vec2 ref = AnchorReference();
    const glm::vec3 current = transform().localPosition();
    const glm::vec3 wanted(ref + anchoredPosition_, current.z);
    if (wanted != current) transform().SetLocalPosition(wanted);
    appliedReference_ = ref;
    // Read after the write, so that Sync does not take this call's own move for an outside one.
    appliedStamp_ = transform().LocalStamp();
}

glm::vec2 RectTransform::LocalToScreen(const glm::vec2& local) const {
    return glm::vec2(transform().localToWorldMatrix() * glm::vec4(local, 0.0f, 1.0f));
}

std::optional<glm::vec2> RectTransform::ScreenToLocal(const glm::vec2& screen) const {
    const glm::mat4 m = transform().localToWorldMatrix();
    // Only the x/y part matters: the canvas is flat.
    const glm::mat2 a{glm::vec2(m[0]), glm::vec2(m[1])};
    const float det = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    if (std::abs(det) < 1e-12f) return std::nullopt;
    // Removes the translation first, then undoes scale and rotation.
    return glm::inverse(a) * (screen - glm::vec2(m[3]));
}

std::array<glm::vec2, 4> RectTransform::ScreenCorners() const {
    const Rect r = rect();
    const glm::mat4 m = transform().localToWorldMatrix();
    auto at = [&](float x, float y) { return glm::vec2(m * glm::vec4(x, y, 0.0f, 1.0f)); };
    return {at(r.x, r.y), at(r.x, r.y + r.height), at(r.x + r.width, r.y + r.height),
            at(r.x + r.width, r.y)};
}

Rect RectTransform::ScreenBounds() const {
    const auto c = ScreenCorners();
    // Starts from a real corner, so the bounds need not contain the origin. A square of side 100
    // turned by 45 degrees gets bounds about 141 wide.
    glm::vec2 lo = c[0], hi = c[0];
    for (const auto& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectTransform::ContainsScreenPoint(const glm::vec2& screen) const {
    const auto local = ScreenToLocal(screen);
    return local && rect().Contains(*local);
}

}  // namespace engine
