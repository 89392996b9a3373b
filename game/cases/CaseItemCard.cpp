/*
 * Paints the pictures shown on case cards and turns an item into the recipe that builds its card.
 * Pictures painted here are drawn on first request, kept in function-local statics and shared by
 * later calls. The recipe fixes the object name and frame colour when it is made, but reads the
 * item's picture and caption each time a card is built. A picture exchanged by RefreshSkinIcons
 * therefore reaches the cards built afterwards, while cards already on a strip keep theirs.
 */
#include "game/cases/CaseItemCard.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/geometry/Mesh.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/cases/CaseConfig.h"
#include "game/cases/CoinCaseItem.h"
#include "game/data/BodySkin.h"
#include "game/data/ItemBase.h"
#include "game/data/ItemTable.h"
#include "game/data/LegSkin.h"
#include "game/shop/SkinIcons.h"
#include "game/uikit/PictureCanvas.h"
#include "game/uikit/UiKit.h"

using Orvanth::CaseOpeningToolkit::CaseConfig;
using Orvanth::CaseOpeningToolkit::Base::CaseItemBase;
using Orvanth::CaseOpeningToolkit::Base::ItemIcon;
using Orvanth::CaseOpeningToolkit::Demo::CoinCaseItem;
using Orvanth::CaseOpeningToolkit::Probability::ProbabilityGroup;

namespace {

using Canvas = sprites::PictureCanvas;

const glm::vec4 kGold{0.99f, 0.80f, 0.22f, 1.0f};
const glm::vec4 kGoldRim{0.78f, 0.52f, 0.08f, 1.0f};
const glm::vec4 kGoldShine{1.0f, 0.93f, 0.62f, 1.0f};

// One coin lying flat, seen a little from above.
void FlatCoin(Canvas& c, glm::vec2 at, float r) {
    // The rim goes first and 0.18 r lower, so the face drawn over it leaves a crescent that reads
    // as thickness. For r = 22 the face is 22 by 11 and the rim sits about 4 lower.
    c.Ellipse(at + glm::vec2(0.0f, -r * 0.18f), {r, r * 0.5f}, kGoldRim);
    c.Ellipse(at, {r, r * 0.5f}, kGold);
    c.Ellipse(at + glm::vec2(-r * 0.2f, r * 0.1f), {r * 0.45f, r * 0.18f}, kGoldShine);
}

// Maps an amount to one of four pile sizes, with each bound belonging to the smaller pile: 100
// gives 3 coins, 101 gives 5. The result is also the cache key in CoinPileIcon, so a new size
// costs one more texture.
int PileSize(std::int32_t amount) {
    if (amount <= 60) return 2;
    if (amount <= 100) return 3;
    if (amount <= 250) return 5;
    return 8;
}

}  // namespace

glm::vec4 TierColor(CaseCardTier tier) {
    switch (tier) {
        case CaseCardTier::Common:
            return {0.55f, 0.62f, 0.70f, 1.0f};
        case CaseCardTier::Rare:
            return {0.22f, 0.52f, 0.95f, 1.0f};
        case CaseCardTier::Epic:
            return {0.62f, 0.30f, 0.90f, 1.0f};
        case CaseCardTier::Legendary:
            return {0.98f, 0.64f, 0.10f, 1.0f};
    }
    // Reached only by a value outside the four tiers; a tier added to the enum needs its own case
    // or its frame turns white.
    return glm::vec4(1.0f);
}

ItemIcon CoinPileIcon(std::int32_t amount) {
    static std::map<int, std::shared_ptr<engine::Texture2D>> cache;
    const int coins = PileSize(amount);
    // A reference into the map, so the assignment after drawing fills the cache entry itself.
    // Amounts 61 and 100 both ask for 3 coins and share one texture.
    auto& tex = cache[coins];
    if (!tex) {
        Canvas c(128);
        const float r = 22.0f;
        // Rows of coins, widest at the bottom, each row stacked a little higher.
        int placed = 0;
        for (int row = 0; placed < coins; ++row) {
            // Rows hold 3, 2, then 1 coin each, cut to what is left: 8 coins stack as 3, 2, 1, 1,
            // 1 and 5 as 3, 2. The lower bound of 1 keeps the loop advancing; without it row 3
            // would place nothing and the loop would never end.
            const int inRow = std::min(coins - placed, std::max(1, 3 - row));
            for (int i = 0; i < inRow; ++i) {
                // Centres the row on x = 64, the middle of the 128 canvas: three coins stand at
                // 26, 64 and 102, two at 45 and 83.
                const float x =
                    64.0f + (static_cast<float>(i) - static_cast<float>(inRow - 1) * 0.5f) * 38.0f;
                // Odd-numbered coins sit 2 higher, which breaks up the straight rows. The eighth
                // coin, in row 4, lands at 34 + 60 + 2 = 96.
                const float y =
                    34.0f + static_cast<float>(row) * 15.0f + static_cast<float>(placed % 2) * 2.0f;
                FlatCoin(c, {x, y}, r);
                ++placed;
            }
        }
        tex = c.Done();
    }
    return {tex, glm::vec4(1.0f)};
}

ItemIcon SkinIcon(ItemBase& skin) {
    // The catalogue's own icon is asked for on every call and never stored below, so it takes over
    // as soon as it exists, even after a fallback was drawn for the same skin.
    if (auto icon = SkinIconOf(skin)) return {std::move(icon), glm::vec4(1.0f)};
    static std::map<std::int64_t, std::shared_ptr<engine::Texture2D>> cache;
    // Fallbacks are kept by itemId, so two skins sharing an id would share a picture, and a
    // material colour changed after the first drawing does not show.
    auto& tex = cache[skin.itemId];
    if (!tex) {
        // Grey stays when the skin has no material or is neither a leg nor a body skin; the latter
        // also gets the body shape.
        glm::vec4 color(0.5f, 0.5f, 0.5f, 1.0f);
        bool legs = false;
        if (auto* leg = dynamic_cast<const LegSkin*>(&skin)) {
            legs = true;
            if (leg->material) color = leg->material->color;
        } else if (auto* body = dynamic_cast<const BodySkin*>(&skin)) {
            if (body->material) color = body->material->color;
        }
        // The material's alpha is dropped so that a see-through skin still gives a solid picture.
        color.a = 1.0f;
        const glm::vec4 dark(color.r * 0.55f, color.g * 0.55f, color.b * 0.55f, 1.0f);
        Canvas c(128);
        if (legs) {
            // Two looped legs, the shape players draw most.
            c.Ring({44.0f, 52.0f}, 26.0f, 14.0f, dark);
            c.Ring({84.0f, 52.0f}, 26.0f, 14.0f, dark);
            c.Ring({44.0f, 54.0f}, 26.0f, 10.0f, color);
            c.Ring({84.0f, 54.0f}, 26.0f, 10.0f, color);
            c.Box({52.0f, 84.0f}, {76.0f, 104.0f}, 6.0f, glm::vec4(0.25f, 0.25f, 0.28f, 1.0f));
        } else {
            // The walker's body with its two wheels.
            c.Box({18.0f, 38.0f}, {110.0f, 96.0f}, 16.0f, dark);
            // Inset by 4 on each side from the dark box drawn before it, which leaves the dark one
            // visible as an outline; swapping the two calls would hide the colour.
            c.Box({22.0f, 42.0f}, {106.0f, 92.0f}, 13.0f, color);
            c.Box({30.0f, 74.0f}, {62.0f, 86.0f}, 5.0f, glm::vec4(1.0f, 1.0f, 1.0f, 0.35f));
            c.Ellipse({36.0f, 32.0f}, {13.0f, 13.0f}, glm::vec4(0.2f, 0.2f, 0.22f, 1.0f));
            c.Ellipse({92.0f, 32.0f}, {13.0f, 13.0f}, glm::vec4(0.2f, 0.2f, 0.22f, 1.0f));
        }
        tex = c.Done();
    }
    return {tex, glm::vec4(1.0f)};
}

std::shared_ptr<engine::Texture2D> ChestPicture() {
    static std::shared_ptr<engine::Texture2D> tex;
    if (!tex) {
        Canvas c(128);
        const glm::vec4 wood{0.62f, 0.36f, 0.16f, 1.0f};
        const glm::vec4 woodDark{0.40f, 0.22f, 0.10f, 1.0f};
        c.Box({10.0f, 14.0f}, {118.0f, 72.0f}, 8.0f, woodDark);
        c.Box({14.0f, 18.0f}, {114.0f, 68.0f}, 6.0f, wood);
        c.Box({10.0f, 70.0f}, {118.0f, 112.0f}, 22.0f, woodDark);
        c.Box({14.0f, 74.0f}, {114.0f, 108.0f}, 18.0f, wood);
        // The band covers the seam where the box (up to 72) and the lid (from 70) overlap. The
        // straps, lock and keyhole follow because later shapes lie on top.
        c.Box({8.0f, 64.0f}, {120.0f, 78.0f}, 4.0f, kGoldRim);
        c.Box({26.0f, 14.0f}, {38.0f, 112.0f}, 3.0f, kGold);
        c.Box({90.0f, 14.0f}, {102.0f, 112.0f}, 3.0f, kGold);
        c.Box({54.0f, 50.0f}, {74.0f, 80.0f}, 4.0f, kGoldRim);
        c.Box({57.0f, 53.0f}, {71.0f, 77.0f}, 3.0f, kGold);
        c.Ellipse({64.0f, 62.0f}, {3.0f, 4.0f}, woodDark);
        tex = c.Done();
    }
    return tex;
}

std::shared_ptr<engine::Texture2D> CoinPicture() {
    static std::shared_ptr<engine::Texture2D> tex;
    if (!tex) {
        Canvas c(64);
        c.Ellipse({32.0f, 32.0f}, {30.0f, 30.0f}, kGoldRim);
        c.Ellipse({32.0f, 33.0f}, {26.0f, 26.0f}, kGold);
        c.Ring({32.0f, 33.0f}, 18.0f, 3.0f, kGoldRim);
        c.Ellipse({24.0f, 42.0f}, {7.0f, 4.0f}, kGoldShine);
        tex = c.Done();
    }
    return tex;
}

engine::Template MakeCaseItemCardTemplate(const std::shared_ptr<CaseItemBase>& item,
                                          CaseCardTier tier) {
    // Held weakly because the item stores its card recipe in itemTemplate: a shared pointer
    // captured by the recipe would make the item own itself and never be freed.
    std::weak_ptr<CaseItemBase> source = item;
    const glm::vec4 frame = TierColor(tier);
    engine::Template t;
    t.name = "Case Item " + (item ? item->itemName : std::string());
    t.build = [source, frame](engine::GameObject& root) {
        engine::World& world = root.world();
        root.AddComponent<engine::RectTransform>();
        auto* back = root.AddComponent<engine::Image>();
        back->color = frame;
        back->raycastTarget = false;
        const std::shared_ptr<CaseItemBase> proto = source.lock();
        // With the item gone, or null from the start, the card stays a bare frame without an item
        // component.
        if (!proto) return;
        // The copy sits on the root, where the strip looks for it to call Setup, so this must come
        // before the coin label is handed over below.
        CaseItemBase* copy = proto->CopyOnto(root);
        // The tile inside the frame, darker towards the frame's colour.
        engine::Image* inner =
            uikit::Panel(world, "Tile", &root.transform(), {{0.0f, 0.0f}, {1.0f, 1.0f}},
                         glm::vec4(0.12f, 0.13f, 0.18f, 1.0f));
        // The tile's anchors span the whole card, so the negative size makes it 12 smaller each
        // way and lets the frame colour show as a border.
        inner->rectTransform()->sizeDelta = {-12.0f, -12.0f};
        inner->raycastTarget = false;
        engine::Image* icon = uikit::Panel(world, "Icon", &inner->transform(),
                                           {{0.14f, 0.4f}, {0.86f, 0.95f}}, proto->itemIcon.color);
        icon->sprite = proto->itemIcon.texture;
        icon->raycastTarget = false;
        const std::string caption =
            dynamic_cast<const CoinCaseItem*>(proto.get()) ? "" : proto->itemName;
        // The name at the smallest readable size, in two lines where it has two words ("Bubblegum
        // Body"): the cards are wide enough for the longest word of a skin's name, and a name
        // keeps clear of the card's sides rather than running from edge to edge.
        engine::Text* label = uikit::Label(world, "CaseItemLabel", &inner->transform(),
                                           {{0.07f, 0.05f}, {0.93f, 0.4f}}, caption,
                                           uikit::theme().smallTextSize, glm::vec4(1.0f));
        label->lineSpacing = 0.9f;
        // The label goes to the card's copy, not to the shared item, so that each coin card has
        // its own. Its caption was left empty above because the coin item supplies the amount.
        if (auto* coins = dynamic_cast<CoinCaseItem*>(copy)) {
            label->color = glm::vec4(1.0f, 0.86f, 0.35f, 1.0f);
            coins->SetCoinAmountText(label);
        }
        engine::Image* stripe =
            uikit::Panel(world, "Tier", &inner->transform(), {{0.0f, 0.0f}, {1.0f, 0.04f}}, frame);
        stripe->raycastTarget = false;
    };
    return t;
}

void RefreshSkinIcons(CaseConfig& config, const ItemTable& catalogue) {
    // Writes into the shared items themselves. A null entry, or one whose id the catalogue does
    // not know, is skipped and keeps its picture; an item listed both as filler and in a group is
    // simply refreshed twice.
    auto refresh = [&](const std::shared_ptr<CaseItemBase>& item) {
        if (!item) return;
        const std::shared_ptr<ItemBase> skin = catalogue.GetItemById(item->itemId);
        if (!skin) return;
        item->itemIcon = SkinIcon(*skin);
    };
    for (const auto& item : config.fillerItems)
        refresh(item);
    for (const ProbabilityGroup& group : config.probabilityGroups)
        for (const auto& item : group.items)
            refresh(item);
}
