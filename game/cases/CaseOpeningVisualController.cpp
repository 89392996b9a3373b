/*
 * Lays out a case's strip and slides it until the chosen item stops under the middle of the
 * window. Populating measures the grid, sizes and positions the strip, then places cells in a
 * fixed order: leading fillers, the shuffled items, trailing fillers. Playing an opening works out
 * the chosen item's cell from those same counts and tweens the strip there, with one event before
 * the slide and one at its end. The strip must therefore be populated before it is played, and
 * placement and landing sums must change together.
 */
#include "game/cases/CaseOpeningVisualController.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/time/Random.h"
#include "engine/tween/Tween.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/cases/CaseConfig.h"

namespace Orvanth::CaseOpeningToolkit {

void CaseOpeningVisualController::PopulateTheCaseWithNewItems(
    const std::vector<ItemPtr>& fillerItems, const std::vector<ItemPtr>& items) {
    // A slide still running belongs to the strip of before: it must not end (and report an
    // opening) on the new one.
    StopSlide();
    // The old copies go before any new one is placed, since the list of copies must describe one
    // strip only. Setup then needs the item count set just above it.
    ClearStrip();
    _fillerItems = fillerItems;
    _items = items;
    _totalItemCount = static_cast<std::int32_t>(_items.size());
    Setup();
    PlaceStartingFillerItems();
    PlaceActualItems();
    PlaceAfterCursorFillerItems();
}

// The four steps build on each other: cell sizes give the filler count, that gives the width, and
// the width gives the starting position.
void CaseOpeningVisualController::Setup() {
    if (!_gridLayoutGroup && innerStrip)
        _gridLayoutGroup.Reset(innerStrip->gameObject().GetComponent<engine::GridLayoutGroup>());
    UpdateSettings();
    CalculateItemCountToFillStartingSection();
    SetStripWidth();
    PutStripToStartingPosition();
}

void CaseOpeningVisualController::UpdateSettings() {
    // Without a grid the sizes measured earlier stay in use.
    if (!_gridLayoutGroup) return;
    _itemWidth = _gridLayoutGroup->cellSize.x;
    _itemPadding = _gridLayoutGroup->spacing.x;
    _itemWidthWithPadding = _itemWidth + _itemPadding;
}

// Counts the whole cells that fit in half the window, enough to fill one side of the middle. A
// window of 1000 with cells of 180 and spacing 20 gives floor(500 / 200) = 2. A zero cell width
// gives 0 instead of a division by zero.
void CaseOpeningVisualController::CalculateItemCountToFillStartingSection() {
    const float window = outerStrip ? outerStrip->rect().width : 0.0f;
    std::int32_t count = 0;
    if (_itemWidthWithPadding > 0.0f)
        count = static_cast<std::int32_t>(std::floor(window * 0.5f / _itemWidthWithPadding));
    _itemCountToFillPrecursorSection = count;
    _itemCountToFillEndingSection = count;
}

void CaseOpeningVisualController::SetStripWidth() {
    if (!innerStrip) return;
    // One cell for each copy placed later: with 2 fillers per side, 5 items and 30 starting
    // fillers, 39 cells of 200 make 7800.
    const std::int32_t p = _itemCountToFillPrecursorSection;
    const float width =
        _itemWidthWithPadding * static_cast<float>(p + _totalItemCount + p + startingFillerCount);
    // Keep the anchors: the size is what the width adds to the anchors' span.
    const float anchorSpan =
        innerStrip->rect().width - innerStrip->sizeDelta.x;  // the span the anchors give
    // The rect's width is the anchors' span plus sizeDelta.x, so only the remainder is stored: a
    // span of 1000 and a width of 7800 give 6800.
    innerStrip->sizeDelta.x = width - anchorSpan;
}

void CaseOpeningVisualController::PutStripToStartingPosition() {
    if (!innerStrip) return;
    const float stripWidth = innerStrip->rect().width;
    // Puts the cell that follows the first side's fillers in the middle, for a strip centred on
    // its pivot. Continuing the example, 3900 - 90 - 2 * 200 = 3410.
    _stripStartingPosition =
        stripWidth * 0.5f - _itemWidth * 0.5f -
        _itemWidthWithPadding * static_cast<float>(_itemCountToFillPrecursorSection);
    innerStrip->SetAnchoredPosition({_stripStartingPosition, innerStrip->anchoredPosition().y});
}

void CaseOpeningVisualController::ClearStrip() {
    for (auto& ref : _allItemsInStrip) {
        if (engine::GameObject* copy = ref.Get()) {
            // Out of the grid at once; the copy itself goes at the end of the frame.
            copy->SetActive(false);
            world().Destroy(copy);
        }
    }
    _allItemsInStrip.clear();
}

// The landing sum counts one cell per item, so each real item needs a template that yields a card;
// a null item or a missing card adds no cell.
void CaseOpeningVisualController::PlaceCopy(const ItemPtr& item) {
    if (!item || !innerStrip) return;
    engine::Transform& parent =
        _gridLayoutGroup ? _gridLayoutGroup->transform() : innerStrip->transform();
    engine::GameObject* copy = item->Instantiate(parent);
    if (!copy) return;
    if (auto* shown = copy->GetComponent<Base::CaseItemBase>()) shown->Setup();
    _allItemsInStrip.emplace_back(copy);
}

void CaseOpeningVisualController::PlaceRandomFiller() {
    if (_fillerItems.empty()) return;  // the content loader refuses a case without fillers
    const int pick = engine::Random::Range(0, static_cast<int>(_fillerItems.size()));
    PlaceCopy(_fillerItems[static_cast<std::size_t>(pick)]);
}

void CaseOpeningVisualController::PlaceStartingFillerItems() {
    for (std::int32_t i = 0; i < startingFillerCount + _itemCountToFillPrecursorSection; ++i)
        PlaceRandomFiller();
}

void CaseOpeningVisualController::PlaceActualItems() {
    const std::vector<ItemPtr> shuffled = FisherYatesShuffle(_items);
    for (const ItemPtr& item : shuffled)
        PlaceCopy(item);
    // Must be given the very order just placed, because the landing cell is looked up from it.
    MapDictionary(shuffled);
}

void CaseOpeningVisualController::PlaceAfterCursorFillerItems() {
    for (std::int32_t i = 0; i < _itemCountToFillEndingSection; ++i)
        PlaceRandomFiller();
}

// Records where each item of the original list ended up after the shuffle, matching by pointer,
// not by id or name. For an item listed twice, both searches find its first place, so the second
// insert changes nothing and is logged.
void CaseOpeningVisualController::MapDictionary(const std::vector<ItemPtr>& shuffledList) {
    _itemDictionary.clear();
    for (const ItemPtr& item : _items) {
        std::int32_t place = -1;
        for (std::size_t i = 0; i < shuffledList.size(); ++i) {
            if (shuffledList[i] == item) {
                place = static_cast<std::int32_t>(i);
                break;
            }
        }
        if (!_itemDictionary.emplace(item.get(), place).second)
            engine::Log::ErrorF(
                "case strip: the item '{}' is listed twice; only its first place "
                "counts",
                item ? item->itemName : std::string("(none)"));
    }
}

std::vector<CaseOpeningVisualController::ItemPtr> CaseOpeningVisualController::FisherYatesShuffle(
    const std::vector<ItemPtr>& listToShuffle) const {
    std::vector<ItemPtr> list = listToShuffle;
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        const float t = RandomUnitExclusive();
        // Picks j from i to n - 1, so places already settled are not touched. With n = 5, i = 2
        // and t = 0.7, 0.7 * 3 is cut to 2 and j = 4.
        std::size_t j = i + static_cast<std::size_t>(t * static_cast<float>(n - i));
        if (j >= n) j = n - 1;  // a rounding of t * (n - i) up to n - i
        std::swap(list[i], list[j]);
    }
    return list;
}

// Expects the pointer held in the item list, not the copy on a card; an unknown pointer gives -1.
std::int32_t CaseOpeningVisualController::ShuffledPlaceOf(const Base::CaseItemBase* item) const {
    auto it = _itemDictionary.find(item);
    return it == _itemDictionary.end() ? -1 : it->second;
}

// The index counts cells from 1, which the extra w makes up for. In the example, item place 3 has
// index 3 + 2 + 30 + 1 = 36 and lands at 3410 - 7200 + 600 = -3190, that is 33 cells from the
// start.
float CaseOpeningVisualController::CalculateLandingPointForSelectedItem(std::int32_t index) const {
    const float w = _itemWidthWithPadding;
    return _stripStartingPosition - w * static_cast<float>(index) +
           (w + w * static_cast<float>(_itemCountToFillPrecursorSection));
}

float CaseOpeningVisualController::GetRangeWithinItem(float center) const {
    const float w = _itemWidthWithPadding;
    const float s = _itemPadding;
    // Varies the stop within the item's own cell: half the cell width less maxLandingPadding
    // either way. With a padding of 10 the strip stops between -3270 and -3110, so the middle
    // never falls into the spacing.
    return engine::Random::Range(center + w * 0.5f - s * 0.5f - maxLandingPadding,
                                 center - w * 0.5f + s * 0.5f + maxLandingPadding);
}

bool CaseOpeningVisualController::IsSliding() const {
    return slideTween_ != 0 && engine::Tweens::IsRunning(slideTween_);
}

void CaseOpeningVisualController::PlayCaseOpening(std::int32_t selectedItemIndex) {
    // The index refers to the list given to PopulateTheCaseWithNewItems, before shuffling. A bad
    // one is refused before the start event, so listeners do not act on an opening that never
    // runs.
    if (selectedItemIndex < 0 || static_cast<std::size_t>(selectedItemIndex) >= _items.size()) {
        engine::Log::ErrorF("case strip: no item {} among the {} of the strip", selectedItemIndex,
                            _items.size());
        return;
    }
    // The slide begins at the starting position, not where the strip now stands, so a strip that
    // was not refilled jumps back first.
    const float from = _stripStartingPosition;
    const std::int32_t m =
        ShuffledPlaceOf(_items[static_cast<std::size_t>(selectedItemIndex)].get());
    OnAnimationStart.Invoke();

    const std::int32_t index = m + _itemCountToFillPrecursorSection + startingFillerCount + 1;
    const float center = CalculateLandingPointForSelectedItem(index);
    const float end = GetRangeWithinItem(center);
    // The callbacks run on later frames, so they hold references they can test instead of bare
    // pointers to the controller and the strip.
    engine::Ref<CaseOpeningVisualController> self(this);
    engine::Ref<engine::RectTransform> strip = innerStrip;
    engine::Tween& slide = engine::Tweens::Value(from, end, animationDuration, [strip](float x) {
        if (strip) strip->SetAnchoredPosition({x, 0.0f});
    });
    // Real time: the case screen also opens over the end-of-race panel, where the world's clock
    // stands still (before a race both clocks run alike).
    slide.SetRealTime().OnComplete([self] {
        if (CaseOpeningVisualController* me = self.Get()) {
            // Cleared before the event, so listeners already see IsSliding as false, and a slide
            // started by one of them keeps its id.
            me->slideTween_ = 0;
            me->OnAnimationComplete.Invoke();
        }
    });
    slideTween_ = slide.id();
}

// Zero stands for no slide, so stopping twice, as when disabling is followed by destruction, does
// nothing the second time.
void CaseOpeningVisualController::StopSlide() {
    if (slideTween_ != 0) engine::Tweens::Cancel(slideTween_);
    slideTween_ = 0;
}

void CaseOpeningVisualController::OnDisable() {
    // The case that listens settles an opening cut short when it closes; the slide ends here.
    StopSlide();
}

void CaseOpeningVisualController::OnDestroy() {
    StopSlide();
}

}  // namespace Orvanth::CaseOpeningToolkit
