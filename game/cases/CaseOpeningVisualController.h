#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/cases/CaseItemBase.h"

namespace engine {
class GameObject;
class RectTransform;
class GridLayoutGroup;
}  // namespace engine

namespace Orvanth::CaseOpeningToolkit {

// The strip of a case opening: a row of item cards inside a clipping window that slides
// sideways behind a fixed cursor at the window's centre and stops with the picked item under
// it. Filled with decoys, the case's items in a shuffled order and more decoys; one eased slide
// per opening, bracketed by OnAnimationStart and OnAnimationComplete.
class CaseOpeningVisualController : public engine::Component {
  public:
    using ItemPtr = std::shared_ptr<Base::CaseItemBase>;

    // The window; its width decides how many decoys flank the cursor.
    engine::Ref<engine::RectTransform> outerStrip;
    // The moving strip with the one-row grid; its anchored x is what moves.
    engine::Ref<engine::RectTransform> innerStrip;
    // Inset of the landing range from each edge of the picked item's cell.
    float maxLandingPadding = 1.0f;
    // Length of the slide in seconds of game time.
    float animationDuration = 1.5f;
    // Decoys in front of the real items: every slide passes at least this many cells.
    std::int32_t startingFillerCount = 20;
    engine::Event<> OnAnimationStart;
    engine::Event<> OnAnimationComplete;
    // The strip's grid; the one on innerStrip when not set.
    engine::Ref<engine::GridLayoutGroup> _gridLayoutGroup;

    // Empties the strip, fills it anew (random decoys, the items shuffled, random decoys) and
    // puts it at its start position.
    void PopulateTheCaseWithNewItems(const std::vector<ItemPtr>& fillerItems,
                                     const std::vector<ItemPtr>& items);
    // Raises OnAnimationStart and slides the strip to a random point inside the cell of
    // items[selectedItemIndex]; raises OnAnimationComplete when it stops. An index outside the
    // items is refused with an error line and starts nothing.
    void PlayCaseOpening(std::int32_t selectedItemIndex);

    // What the last population laid out (tests and the screens).
    float ItemWidth() const { return _itemWidth; }
    float ItemWidthWithPadding() const { return _itemWidthWithPadding; }
    float ItemPadding() const { return _itemPadding; }
    float StripStartingPosition() const { return _stripStartingPosition; }
    std::int32_t PrecursorCount() const { return _itemCountToFillPrecursorSection; }
    std::int32_t EndingCount() const { return _itemCountToFillEndingSection; }
    std::int32_t TotalItemCount() const { return _totalItemCount; }
    const std::vector<engine::Ref<engine::GameObject>>& AllItemsInStrip() const {
        return _allItemsInStrip;
    }
    // The shuffled place of an item of the last population; -1 when it is none of them.
    std::int32_t ShuffledPlaceOf(const Base::CaseItemBase* item) const;
    // Whether a slide is running.
    bool IsSliding() const;
    // The strip position that puts cell (index - 1) under the cursor.
    float CalculateLandingPointForSelectedItem(std::int32_t index) const;
    // A random strip position within the cell centred at center, pad from its edges.
    float GetRangeWithinItem(float center) const;

    // A slide in progress stops, without OnAnimationComplete, when the strip is hidden or
    // filled anew.
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void StopSlide();
    void Setup();
    void UpdateSettings();
    void CalculateItemCountToFillStartingSection();
    void SetStripWidth();
    void PutStripToStartingPosition();
    void ClearStrip();
    void PlaceStartingFillerItems();
    void PlaceActualItems();
    void MapDictionary(const std::vector<ItemPtr>& shuffledList);
    std::vector<ItemPtr> FisherYatesShuffle(const std::vector<ItemPtr>& listToShuffle) const;
    void PlaceAfterCursorFillerItems();
    void PlaceCopy(const ItemPtr& item);
    void PlaceRandomFiller();

    float _itemWidth = 0.0f;
    float _itemWidthWithPadding = 0.0f;
    float _itemPadding = 0.0f;
    float _stripStartingPosition = 0.0f;
    std::int32_t _itemCountToFillPrecursorSection = 0;
    std::int32_t _itemCountToFillEndingSection = 0;
    std::int32_t _totalItemCount = 0;
    std::vector<ItemPtr> _fillerItems;
    std::vector<ItemPtr> _items;
    std::map<const Base::CaseItemBase*, std::int32_t> _itemDictionary;
    std::vector<engine::Ref<engine::GameObject>> _allItemsInStrip;
    std::uint64_t slideTween_ = 0;
};

}  // namespace Orvanth::CaseOpeningToolkit
