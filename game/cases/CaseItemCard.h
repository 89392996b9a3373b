#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Template.h"
#include "game/cases/CaseItemBase.h"

class ItemBase;
class ItemTable;
namespace Orvanth::CaseOpeningToolkit {
class CaseConfig;
}

// How rare a card looks on the strip (its frame colour).
enum class CaseCardTier { Common, Rare, Epic, Legendary };

// The recipe of an item's card on a case strip: a framed tile in the tier's colour with the
// item's picture and, for coins, the amount under it (the item's own label). Its root carries a
// copy of the item.
engine::Template MakeCaseItemCardTemplate(
    const std::shared_ptr<Orvanth::CaseOpeningToolkit::Base::CaseItemBase>& item,
    CaseCardTier tier);

// A pile of gold coins, taller for larger amounts (drawn once per size and shared).
Orvanth::CaseOpeningToolkit::Base::ItemIcon CoinPileIcon(std::int32_t amount);

// A skin's picture: its card icon (SkinIconOf) when it has one, else a picture drawn in the
// skin's colour (a loop for legs, a body for bodies).
Orvanth::CaseOpeningToolkit::Base::ItemIcon SkinIcon(ItemBase& skin);

// The chest of the level screen.
std::shared_ptr<engine::Texture2D> ChestPicture();
// A single coin (the payout burst and the balance).
std::shared_ptr<engine::Texture2D> CoinPicture();

// The frame colour of a tier.
glm::vec4 TierColor(CaseCardTier tier);

// Gives the skin items of a case the pictures the catalogue has now (the catalogue's icons are
// drawn at start in the window; until then, and headless, its swatch colours).
void RefreshSkinIcons(Orvanth::CaseOpeningToolkit::CaseConfig& config, const ItemTable& catalogue);
