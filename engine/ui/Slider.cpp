/*
 * Holds a value within a range and shows it by moving the anchors of the fill and handle. Pointer
 * input becomes a fraction of the sliding area, then a value, and goes through Set like changes
 * from code. Set clamps, stores, updates the look and then notifies.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace engine {

float Slider::Clamp(float v) const {
    // The ends may be in reverse order while a range is being changed: SetMinValue(5) with the
    // maximum still 1 gives 1 to 5, and a value of 0 becomes 1.
    const float lo = std::min(min_, max_), hi = std::max(min_, max_);
    float c = std::clamp(v, lo, hi);
    // Rounding can leave a range with fractional ends, so the result is clamped again: in 0.5 to
    // 2.5, the value 2.5 rounds to 3 and comes back to 2.
    if (whole_) c = std::clamp(std::round(c), std::ceil(lo), std::floor(hi));
    return c;
}

void Slider::Set(float v, bool notify) {
    const float c = Clamp(v);
    if (c == value_) return;
    value_ = c;
    // Done before the event, so listeners find the fill and handle already placed.
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::SetMinValue(float v) {
    min_ = v;
    // A value that still fits makes Set return early without an event; the changed fraction then
    // shows at the next UpdateVisuals.
    Set(value_, true);
}
void Slider::SetMaxValue(float v) {
    max_ = v;
    Set(value_, true);
}
void Slider::SetWholeNumbers(bool whole) {
    whole_ = whole;
    if (whole_) {
        min_ = std::round(min_);
        max_ = std::round(max_);
    }
    Set(value_, true);
}

float Slider::normalizedValue() const {
    if (std::abs(max_ - min_) < 1e-12f) return 0.0f;
    return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) {
    SetValue(min_ + (max_ - min_) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::SetFromPointer(const glm::vec2& screen) {
    // Along the area the handle slides in (its parent), else the fill's area, else the slider.
    const RectTransform* area = gameObject().GetComponent<RectTransform>();
    // The parent is used because the handle itself moves with the value.
    if (RectTransform* h = handleRect.Get(); h && h->parentRect())
        area = h->parentRect();
    else if (RectTransform* f = fillRect.Get(); f && f->parentRect())
        area = f->parentRect();
    if (!area) return;
    const auto local = area->ScreenToLocal(screen);
    if (!local) return;
    const Rect r = area->rect();
    const bool vertical =
        direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const float extent = vertical ? r.height : r.width;
    if (extent <= 0.0f) return;
    // Subtracting the rectangle's origin accounts for the pivot: in an area 200 wide with pivot
    // 0.5, local x 50 gives (50 + 100) / 200 = 0.75, which RightToLeft turns into 0.25.
    float t = vertical ? (local->y - r.y) / extent : (local->x - r.x) / extent;
    t = std::clamp(t, 0.0f, 1.0f);
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1.0f - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    // Sets pressed_ first, so the update caused by a new value already uses the pressed tint.
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::UpdateVisuals() {
    Selectable::UpdateVisuals();
    const float t = normalizedValue();
    const bool vertical =
        direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const int axis = vertical ? 1 : 0;
    if (RectTransform* f = fillRect.Get()) {
        glm::vec2 lo(0.0f), hi(1.0f);
        // At 0.3 the fill spans 0 to 0.3, or 0.7 to 1 when reversed.
        if (reverse)
            lo[axis] = 1.0f - t;
        else
            hi[axis] = t;
        if (f->anchorMin != lo || f->anchorMax != hi) {
            f->anchorMin = lo;
            f->anchorMax = hi;
            f->ApplyLayout();
        }
    }
    if (RectTransform* h = handleRect.Get()) {
        glm::vec2 lo(0.0f), hi(1.0f);
        // Equal anchors along the axis leave the handle's length to its sizeDelta; across it the
        // handle stretches with the parent.
        lo[axis] = hi[axis] = reverse ? 1.0f - t : t;
        if (h->anchorMin != lo || h->anchorMax != hi) {
            h->anchorMin = lo;
            h->anchorMax = hi;
            h->ApplyLayout();
        }
    }
}

}  // namespace engine
