/*
 * Builds the upgrade shop and the skin loadout of a level as trees of UI elements and wires them
 * to the components that run them. Both screens start from one shared frame, which hands back its
 * balance label and close button through out-parameters. Each builder then adds its own content,
 * gives its screen component pointers to the widgets it works with, connects the button callbacks
 * and switches the screen off. Skin cards are not built here: the loadout receives a template for
 * them. Offsets are in canvas units with y growing upwards, so a distance down is negative.
 */
#include "game/scenes/ShopScreens.h"

#include <fmt/format.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/scenes/UiKit.h"
#include "game/shop/ItemTable.h"
#include "game/shop/LoadoutUI.h"
#include "game/shop/ModSliderController.h"
#include "game/shop/ModsUI.h"
#include "game/shop/SpeedModCard.h"
#include "game/shop/StabilityModCard.h"
#include "game/shop/UIItemCard.h"

using namespace engine;

namespace {

// Colours are red, green, blue and alpha from 0 to 1. The shade's alpha of 0.72 leaves the level
// dimly visible behind an open screen.
const glm::vec4 kShade{0.06f, 0.07f, 0.10f, 0.72f};
const glm::vec4 kPaper{0.97f, 0.95f, 0.90f, 1.0f};
const glm::vec4 kCard{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kInk{0.12f, 0.12f, 0.16f, 1.0f};
const glm::vec4 kMuted{0.45f, 0.45f, 0.50f, 1.0f};
const glm::vec4 kGold{0.93f, 0.70f, 0.12f, 1.0f};
const glm::vec4 kBuy{0.20f, 0.62f, 0.34f, 1.0f};
const glm::vec4 kClose{0.80f, 0.26f, 0.24f, 1.0f};
const glm::vec4 kTrack{0.84f, 0.83f, 0.80f, 1.0f};
const glm::vec4 kLocked{0.98f, 0.84f, 0.45f, 1.0f};
const glm::vec4 kChosen{0.20f, 0.62f, 0.34f, 1.0f};

// An element of fixed height `h` whose top edge is `top` units below its parent's top, inset by
// `side` units left and right.
RectTransform* Row(World& world, const std::string& name, Transform* parent, float top, float h,
                   float side = 0.0f) {
    RectTransform* rt = uikit::Element(world, name, parent);
    // The anchors span the parent's whole width, so the x of the size is a difference from that
    // width: side 30 in a 980-unit panel gives 980 - 60 = 920. The pivot lies on the top edge, so
    // the offset places the element's own top.
    rt->Set({0.0f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}, {0.0f, -top}, {-2.0f * side, h});
    return rt;
}

// A fixed-size element at a point of its parent (anchor) with a pivot.
RectTransform* Fixed(World& world, const std::string& name, Transform* parent, glm::vec2 anchor,
                     glm::vec2 pivot, glm::vec2 offset, glm::vec2 size) {
    RectTransform* rt = uikit::Element(world, name, parent);
    // Both anchors are the same point, so the size is the element's real size and not a difference
    // from its parent's.
    rt->Set(anchor, anchor, pivot, offset, size);
    return rt;
}

// The frame every shop screen shares: a shade over the level that takes the pointer, a paper
// panel, the title, the coin balance and the close button. Returns the panel; the balance label
// goes to *balance and the close button to *close.
Image* ScreenFrame(World& world, GameObject& screen, const std::string& prefix,
                   const std::string& title, glm::vec2 panelSize, bool stretch, Text** balance,
                   Button** close) {
    // The image goes on the screen's root object, so switching that object off hides shade and
    // panel together. Both out-pointers are written without a check and must not be null.
    auto* shade = screen.AddComponent<Image>();
    shade->color = kShade;
    Image* panel = uikit::Panel(world, prefix + "Panel", &screen.transform(), {}, kPaper);
    // A stretched panel fills the screen less 30 units on each side and ignores panelSize, which
    // is why the skins screen can pass an empty one. Otherwise the panel is centred and exactly
    // panelSize large.
    if (stretch)
        panel->rectTransform()->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-60.0f, -60.0f});
    else
        panel->rectTransform()->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, panelSize);
    RectTransform* head = Row(world, prefix + "Head", &panel->transform(), 20.0f, 110.0f, 30.0f);
    Text* t = uikit::Label(world, prefix + "Title", &head->transform(), {}, title, 72.0f, kInk);
    t->alignment = TextAnchor::MiddleLeft;
    // The balance: a gold coin and the number, left of the close button.
    RectTransform* coin = Fixed(world, prefix + "Coin", &head->transform(), {1.0f, 0.5f},
                                {1.0f, 0.5f}, {-420.0f, 0.0f}, {56.0f, 56.0f});
    coin->gameObject().AddComponent<Image>()->color = kGold;
    // All three items are measured from the head's right edge: the coin covers 476 to 420 units
    // left of it, the balance 400 to 140 and the close button 110 to 0. Widening one means moving
    // its neighbours.
    RectTransform* balanceArea = Fixed(world, prefix + "BalanceArea", &head->transform(),
                                       {1.0f, 0.5f}, {1.0f, 0.5f}, {-140.0f, 0.0f}, {260, 100});
    *balance =
        uikit::Label(world, prefix + "Balance", &balanceArea->transform(), {}, "0", 60.0f, kInk);
    (*balance)->alignment = TextAnchor::MiddleLeft;
    RectTransform* closeArea = Fixed(world, prefix + "CloseArea", &head->transform(), {1.0f, 0.5f},
                                     {1.0f, 0.5f}, {0.0f, 0.0f}, {110, 110});
    *close = uikit::CaptionButton(world, prefix + "CloseButton", &closeArea->transform(), {}, "X",
                                  kClose, 64.0f);
    return panel;
}

// The lock slider (its fill shows the unlocked part) with the dragged slider over it: a clear
// track, the chosen part in green and a handle.
ModSliderController* SliderPair(World& world, const std::string& prefix, Transform* parent,
                                float top) {
    RectTransform* row = Row(world, prefix + "SliderRow", parent, top, 90.0f, 40.0f);
    RectTransform* track = uikit::Element(world, prefix + "Track", &row->transform());
    // The track takes the left 72% of the row and the output label the last 25%. In a 980-unit
    // panel the card is 920 wide and this row 840, so the track is about 605 units and the label
    // 210.
    track->Set({0, 0.5f}, {0.72f, 0.5f}, {0, 0.5f}, {0, 0}, {0, 44});
    // The lock slider is display only: it cannot be dragged, its handle is hidden, and it draws
    // the visible track for both sliders.
    Slider* lock = uikit::ProgressSlider(world, prefix + "LockSlider", &track->transform(), {},
                                         kTrack, kLocked, glm::vec4(0.0f), false);
    lock->handleRect->gameObject().SetActive(false);
    // Created second under the same track, this slider lies over the lock slider. Its own
    // background is fully clear, so the lock slider's fill stays visible wherever the green fill
    // does not cover it.
    Slider* drag = uikit::ProgressSlider(world, prefix + "Slider", &track->transform(), {},
                                         glm::vec4(0.0f), kChosen, kInk, true);
    // The handle is stretched vertically, so 34 is added to the 44-unit track: it stands 78 units
    // tall and fits the 90-unit row.
    drag->handleRect->sizeDelta = {44.0f, 34.0f};
    // Set before the listener is added below, so a value change caused by this call does not reach
    // the controller.
    drag->SetWholeNumbers(true);
    Text* output = uikit::Label(world, prefix + "Output", &row->transform(),
                                {{0.75f, 0.0f}, {1.0f, 1.0f}}, "+0%", 56.0f, kInk);
    auto* controller = row->gameObject().AddComponent<ModSliderController>();
    controller->interactableSlider = drag;
    controller->lockSlider = lock;
    controller->outputText = output;
    // Connected only after the controller has its sliders and label. The event's value is dropped,
    // because the controller holds the slider and can read it there.
    drag->onValueChanged.Add(controller,
                             [controller](float) { controller->OnSliderValueChanged(); });
    return controller;
}

template <typename Card>
Card* UpgradeCard(World& world, const std::string& prefix, const std::string& hint,
                  Transform* panel, float top, std::shared_ptr<const UpgradeConfig> config) {
    Image* back = uikit::Panel(world, prefix + "Card", panel, {}, kCard);
    // The rows inside the 360-unit card are placed by hand, measured from its top: title 20 to
    // 100, hint 100 to 156, sliders 170 to 260, buy row 268 to 344. A taller row has to push the
    // ones below it down.
    back->rectTransform()->Set({0, 1}, {1, 1}, {0.5f, 1}, {0, -top}, {-60.0f, 360.0f});
    Transform* c = &back->transform();
    Text* title = uikit::Label(world, prefix + "Title",
                               &Row(world, prefix + "TitleRow", c, 20, 80, 40)->transform(), {}, "",
                               58.0f, kInk);
    title->alignment = TextAnchor::MiddleLeft;
    Text* what = uikit::Label(world, prefix + "Hint",
                              &Row(world, prefix + "HintRow", c, 100, 56, 40)->transform(), {},
                              hint, 38.0f, kMuted);
    what->alignment = TextAnchor::MiddleLeft;
    ModSliderController* slider = SliderPair(world, prefix, c, 170.0f);
    // The price with a coin, and the buy button.
    RectTransform* buyRow = Row(world, prefix + "BuyRow", c, 268.0f, 76.0f, 40.0f);
    RectTransform* coin = Fixed(world, prefix + "CostCoin", &buyRow->transform(), {0, 0.5f},
                                {0, 0.5f}, {0, 0}, {44, 44});
    coin->gameObject().AddComponent<Image>()->color = kGold;
    // Starts 60 units in, which leaves a gap of 16 after the 44-unit coin.
    RectTransform* costArea = Fixed(world, prefix + "CostArea", &buyRow->transform(), {0, 0.5f},
                                    {0, 0.5f}, {60, 0}, {300, 76});
    Text* cost = uikit::Label(world, prefix + "Cost", &costArea->transform(), {}, "", 54.0f, kInk);
    cost->alignment = TextAnchor::MiddleLeft;
    RectTransform* buyArea = Fixed(world, prefix + "BuyArea", &buyRow->transform(), {1, 0.5f},
                                   {1, 0.5f}, {0, 0}, {320, 76});
    Button* buy = uikit::CaptionButton(world, prefix + "UpgradeButton", &buyArea->transform(), {},
                                       "UPGRADE", kBuy, 46.0f);
    // The template sets these members by name, so a new kind of card must offer all of them and an
    // Upgrade() method. The title and cost labels are still empty at this point.
    auto* card = back->gameObject().AddComponent<Card>();
    card->titleText = title;
    card->upgradeCostText = cost;
    card->modSlider = slider;
    card->upgradeButton = buy;
    card->upgradeConfig = std::move(config);
    card->defaultTextColor = kInk;
    buy->onClick.Add(card, [card] { card->Upgrade(); });
    return card;
}

ModsUI* BuildMods(World& world, Transform& parent, std::shared_ptr<const UpgradeConfig> upgrade) {
    RectTransform* screen = uikit::Element(world, "UpgradesScreen", &parent);
    Text* balance = nullptr;
    Button* close = nullptr;
    Image* panel = ScreenFrame(world, screen->gameObject(), "Upgrades", "UPGRADES", {980, 900},
                               false, &balance, &close);
    // The component sits on the screen's root, above the close button whose callback uses it, so
    // both belong to the same tree.
    auto* mods = screen->gameObject().AddComponent<ModsUI>();
    mods->balanceText = balance;
    // The config pointer is copied for each card and not moved, since both cards share the one
    // config.
    mods->cards.emplace_back(UpgradeCard<SpeedModCard>(
        world, "Speed", "Legs turn faster and harder", &panel->transform(), 160.0f, upgrade));
    mods->cards.emplace_back(UpgradeCard<StabilityModCard>(world, "Stability",
                                                           "A heavier body that keeps its feet",
                                                           &panel->transform(), 560.0f, upgrade));
    close->onClick.Add(mods, [mods] { mods->CloseThis(); });
    // Switched off last, when the tree and its callbacks are complete; the screen stays hidden
    // until something activates it.
    screen->gameObject().SetActive(false);
    return mods;
}

// One card of the loadout: the icon, the name, the border shown while equipped and the button.
Template ItemCardTemplate() {
    Template t;
    t.name = "ItemCard";
    t.build = [](GameObject& root) {
        // The build function captures nothing and asks for the current world when it runs, so the
        // template stays usable after the screens are built.
        World& world = World::Current();
        root.AddComponent<RectTransform>()->sizeDelta = {220, 270};
        auto* border = root.AddComponent<Image>();
        border->color = kGold;
        Image* face = uikit::Panel(world, "Face", &root.transform(), {}, kCard);
        // The face is 16 units smaller than the card both ways, so 8 units of the gold image
        // behind it show on every side as the frame.
        face->rectTransform()->sizeDelta = {-16.0f, -16.0f};
        Image* icon = uikit::Panel(world, "Icon", &face->transform(), {}, glm::vec4(1.0f));
        // The icon covers 8 to 158 units below the top of the face, and the name starts at 160.
        icon->rectTransform()->Set({0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -8}, {150, 150});
        icon->raycastTarget = false;
        Text* name = uikit::Label(world, "Name", &face->transform(), {}, "", 30.0f, kInk);
        name->rectTransform()->Set({0, 1}, {1, 1}, {0.5f, 1}, {0, -160}, {-8, 40});
        Text* caption = nullptr;
        Button* button = uikit::CaptionButton(world, "ItemButton", &face->transform(), {}, "", kBuy,
                                              34.0f, &caption);
        // Replaces the default placement with a strip at the bottom of the face: 52 units tall, 8
        // above the lower edge and 10 in from each side.
        button->gameObject().GetComponent<RectTransform>()->Set({0, 0}, {1, 0}, {0.5f, 0}, {0, 8},
                                                                {-20, 52});
        auto* card = root.AddComponent<UIItemCard>();
        card->itemIconImage = icon;
        card->itemNameText = name;
        card->actionButtonText = caption;
        // This image is on the card's root object. To hide the border, turn off the image and not
        // its object, or the whole card goes with it.
        card->activeItemBorder = border;
        button->onClick.Add(card, [card] { card->ButtonPressed(); });
    };
    return t;
}

LoadoutUI* BuildLoadout(World& world, Transform& parent, std::shared_ptr<const ItemTable> items) {
    RectTransform* screen = uikit::Element(world, "SkinsScreen", &parent);
    Text* balance = nullptr;
    Button* close = nullptr;
    Image* panel =
        ScreenFrame(world, screen->gameObject(), "Skins", "SKINS", {}, true, &balance, &close);
    RectTransform* grid = uikit::Element(world, "SkinsGrid", &panel->transform());
    // The grid is 180 units shorter than the panel and shifted down by 60, so it begins 90 + 60 =
    // 150 units below the panel's top, clear of the head that ends at 130, and stops 30 above the
    // bottom.
    grid->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -60}, {-40, -180});
    auto* layout = grid->gameObject().AddComponent<GridLayoutGroup>();
    // Must match the root size in ItemCardTemplate, or cards and cells no longer agree.
    layout->cellSize = {220, 270};
    layout->spacing = {14, 14};
    // The column count is left to the grid's width; four columns need 4 x 220 + 3 x 14 = 922
    // units.
    layout->constraint = GridLayoutGroup::Constraint::Flexible;
    Text* prompt =
        uikit::Label(world, "SkinsEmptyPrompt", &panel->transform(), {{0.1f, 0.35f}, {0.9f, 0.65f}},
                     "NO SKINS YET\nOPEN THE SKIN CASE TO WIN LEGS AND BODIES", 52.0f, kMuted);
    auto* loadout = screen->gameObject().AddComponent<LoadoutUI>();
    loadout->balanceText = balance;
    // The loadout gets the prompt's object and not its text, so it can switch the whole element on
    // and off.
    loadout->emptyInventoryPrompt = &prompt->gameObject();
    loadout->itemTable = std::move(items);
    loadout->itemCardContainer = &grid->transform();
    loadout->itemCardTemplate = ItemCardTemplate();
    close->onClick.Add(loadout, [loadout] { loadout->CloseThis(); });
    screen->gameObject().SetActive(false);
    return loadout;
}

}  // namespace

ShopScreens BuildShopScreens(World& world, Transform& parent,
                             std::shared_ptr<const UpgradeConfig> upgrade,
                             std::shared_ptr<const ItemTable> items) {
    ShopScreens s;
    // The returned pointers are borrowed: the components live on objects created in the world, and
    // the caller must not delete them.
    s.mods = BuildMods(world, parent, std::move(upgrade));
    s.loadout = BuildLoadout(world, parent, std::move(items));
    return s;
}
