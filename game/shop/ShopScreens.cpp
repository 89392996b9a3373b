#include "game/shop/ShopScreens.h"

#include <fmt/format.h>

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/data/ItemTable.h"
#include "game/shop/LoadoutUI.h"
#include "game/shop/ModSliderController.h"
#include "game/shop/ModsUI.h"
#include "game/shop/SpeedModCard.h"
#include "game/shop/StabilityModCard.h"
#include "game/shop/UIItemCard.h"
#include "game/uikit/UiKit.h"

using namespace engine;

namespace {

// The shop's own colours beside the theme: the slider's track, the unlocked part behind the
// dragged one, and the two card backgrounds.
const glm::vec4 kTrack{0.84f, 0.83f, 0.80f, 1.0f};
const glm::vec4 kUnlocked{1.0f, 0.86f, 0.50f, 1.0f};
const glm::vec4 kCardColor{1.0f, 1.0f, 1.0f, 1.0f};
// A skin card of the loadout grid: four a row, four rows a page.
const glm::vec2 kSkinCard{240.0f, 312.0f};
const glm::vec2 kSkinSpacing{12.0f, 10.0f};
// The card's face stands this far inside its cell; the gold of an equipped card shows there.
constexpr float kCardInset = 6.0f;
// The face's edge: a soft line round a white plate, so the card reads on the cream panel
// without a heavy frame eating into the room its name needs.
const glm::vec4 kCardEdge{0.76f, 0.73f, 0.67f, 1.0f};
constexpr float kCardEdgeWidth = 3.0f;
// The grid's top under the body's top (the balance stands above it), and the page buttons' row.
constexpr float kGridTop = 100.0f;
const glm::vec2 kPagesRow{760.0f, 100.0f};
// The empty places of a page of skins: a shade darker than the panel, with a faint edge.
const glm::vec4 kSlotEdge{0.86f, 0.84f, 0.78f, 1.0f};
const glm::vec4 kSlotFace{0.94f, 0.92f, 0.86f, 1.0f};

// Shows the page's empty places while the loadout has cards to show, and hides them behind the
// prompt of an empty inventory.
class SlotsWhileOwned : public Component {
  public:
    Ref<GameObject> slots;
    Ref<GameObject> emptyPrompt;

    void OnFrame() override {
        if (!slots) return;
        const bool show = !(emptyPrompt && emptyPrompt->activeSelf());
        if (slots->activeSelf() != show) slots->SetActive(show);
    }
};

// The page of skins in a wide window: the sixteen places in two rows of eight on a wide, low
// panel, with the page buttons right under them; back to four rows of four on a phone.
class SkinsPageShape : public Component {
  public:
    uikit::ScreenParts parts;
    Ref<GridLayoutGroup> grid;
    Ref<GridLayoutGroup> slots;
    Ref<RectTransform> pages;

    void OnEnable() override { Shape(); }
    void OnAfterFrame() override { Shape(); }

    // The grid's extent for `columns` cards a row.
    static glm::vec2 GridSize(int columns) {
        const int rows = 16 / columns;
        return {columns * kSkinCard.x + (columns - 1) * kSkinSpacing.x,
                rows * kSkinCard.y + (rows - 1) * kSkinSpacing.y};
    }

  private:
    void Shape() {
        auto* rt = gameObject().GetComponent<RectTransform>();
        if (!rt || !grid || !slots || !pages) return;
        const bool wide = uikit::IsWide(*rt);
        if (shaped_ && wide == wide_) return;
        const int columns = wide ? 8 : 4;
        const glm::vec2 size = GridSize(columns);
        for (GridLayoutGroup* g : {grid.Get(), slots.Get()}) {
            g->constraintCount = columns;
            g->gameObject().GetComponent<RectTransform>()->sizeDelta = size;
        }
        // The page buttons' row stands 12 units under the grid.
        pages->SetAnchoredPosition({0.0f, -kGridTop - size.y - 12.0f - kPagesRow.y * 0.5f});
        uikit::ResizeScreen(parts,
                            wide ? glm::vec2(2120.0f, 1100.0f) : glm::vec2(1020.0f, 1740.0f));
        wide_ = wide;
        shaped_ = true;
    }
    bool wide_ = false;
    bool shaped_ = false;
};

// UPGRADES in a wide window: its two cards side by side on a wide, low panel; one over the
// other on a phone.
class UpgradesShape : public Component {
  public:
    uikit::ScreenParts parts;
    Ref<RectTransform> speed;
    Ref<RectTransform> stability;

    void OnEnable() override { Shape(); }
    void OnAfterFrame() override { Shape(); }

  private:
    void Shape() {
        auto* rt = gameObject().GetComponent<RectTransform>();
        if (!rt || !speed || !stability) return;
        const bool wide = uikit::IsWide(*rt);
        if (shaped_ && wide == wide_) return;
        speed->SetAnchoredPosition(wide ? glm::vec2(-460.0f, -110.0f) : glm::vec2(0.0f, -110.0f));
        stability->SetAnchoredPosition(wide ? glm::vec2(460.0f, -110.0f)
                                            : glm::vec2(0.0f, -500.0f));
        uikit::ResizeScreen(parts, wide ? glm::vec2(1900.0f, 740.0f) : glm::vec2(980.0f, 1150.0f));
        wide_ = wide;
        shaped_ = true;
    }
    bool wide_ = false;
    bool shaped_ = false;
};

// The lock slider (its fill shows the unlocked part) with the dragged slider over it: a clear
// track, the chosen part in green and a handle.
ModSliderController* SliderPair(World& world, const std::string& prefix, Transform* card) {
    const uikit::Theme& th = uikit::theme();
    RectTransform* row =
        uikit::ElementAt(world, prefix + "SliderRow", card, {{0.5f, 1.0f}, {0, -215}, {820, 90}});
    RectTransform* track = uikit::ElementAt(world, prefix + "Track", &row->transform(),
                                            {{0, 0.5f}, {290, 0}, {580, 44}});
    Slider* lock = uikit::ProgressSlider(world, prefix + "LockSlider", &track->transform(), {},
                                         kTrack, kUnlocked, glm::vec4(0.0f), false);
    lock->handleRect->gameObject().SetActive(false);
    Slider* drag = uikit::ProgressSlider(world, prefix + "Slider", &track->transform(), {},
                                         glm::vec4(0.0f), th.green, th.ink, true);
    drag->handleRect->sizeDelta = {44.0f, 34.0f};
    // The handle slides between the track's ends rather than hanging over them.
    if (RectTransform* area = drag->handleRect->parentRect()) area->sizeDelta = {-44.0f, 0.0f};
    drag->SetWholeNumbers(true);
    Text* output =
        uikit::LabelAt(world, prefix + "Output", &row->transform(),
                       {{1, 0.5f}, {-100, 0}, {200, 90}}, "+0%", th.bodyTextSize, th.ink);
    auto* controller = row->gameObject().AddComponent<ModSliderController>();
    controller->interactableSlider = drag;
    controller->lockSlider = lock;
    controller->outputText = output;
    drag->onValueChanged.Add(controller,
                             [controller](float) { controller->OnSliderValueChanged(); });
    return controller;
}

template <typename Card>
Card* UpgradeCard(World& world, const std::string& prefix, const std::string& hint, Transform* body,
                  float top, std::shared_ptr<const UpgradeConfig> config) {
    const uikit::Theme& th = uikit::theme();
    Image* plate = uikit::Card(world, prefix + "Card", body, {}, kCardColor);
    plate->transform().parent()->gameObject().GetComponent<RectTransform>()->Set(
        {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -top}, {880, 360});
    Transform* c = &plate->transform();
    Text* title = uikit::LabelAt(world, prefix + "Title", c, {{0, 1}, {240, -55}, {440, 80}}, "",
                                 th.bodyTextSize + 8.0f, th.ink);
    title->alignment = TextAnchor::MiddleLeft;
    Text* what = uikit::LabelAt(world, prefix + "Hint", c, {{0, 1}, {420, -120}, {800, 50}}, hint,
                                th.smallTextSize, th.hint);
    what->alignment = TextAnchor::MiddleLeft;
    ModSliderController* slider = SliderPair(world, prefix, c);
    // The price with a coin, and the buy button.
    Text* cost =
        uikit::Balance(world, prefix + "Price", c, {{0, 0}, {170, 60}, {260, 80}}, th.bodyTextSize);
    cost->gameObject().SetName(prefix + "Cost");
    Button* buy =
        uikit::CaptionButtonAt(world, prefix + "UpgradeButton", c, {{1, 0}, {-190, 60}, {320, 84}},
                               "UPGRADE", th.green, th.smallTextSize + 4.0f, nullptr, th.ink);
    auto* card = plate->gameObject().AddComponent<Card>();
    card->titleText = title;
    card->upgradeCostText = cost;
    card->modSlider = slider;
    card->upgradeButton = buy;
    card->upgradeConfig = std::move(config);
    card->defaultTextColor = th.ink;
    buy->onClick.Add(card, [card] { card->Upgrade(); });
    return card;
}

ModsUI* BuildMods(World& world, Transform& canvas, std::shared_ptr<const UpgradeConfig> upgrade) {
    uikit::ScreenParts parts =
        uikit::MakeScreen(world, "UpgradesScreen", canvas, "UPGRADES", {980, 1150});
    auto* mods = parts.root->AddComponent<ModsUI>();
    uikit::BindClose(parts, mods);
    mods->balanceText =
        uikit::Balance(world, "UpgradesBalance", parts.body, {{0.5f, 1}, {0, -40}, {320, 80}});
    mods->cards.emplace_back(UpgradeCard<SpeedModCard>(
        world, "Speed", "Legs turn faster and push harder", parts.body, 110.0f, upgrade));
    mods->cards.emplace_back(UpgradeCard<StabilityModCard>(
        world, "Stability", "A heavier body that keeps its feet", parts.body, 500.0f, upgrade));
    auto* shape = parts.root->AddComponent<UpgradesShape>();
    shape->parts = parts;
    // A card's frame is its plate's parent.
    auto frameOf = [](Component* card) {
        return card->transform().parent()->gameObject().GetComponent<RectTransform>();
    };
    shape->speed.Reset(frameOf(mods->cards[0].Get()));
    shape->stability.Reset(frameOf(mods->cards[1].Get()));
    parts.root->SetActive(false);
    return mods;
}

// One card of the loadout: the skin's picture on a stage of its own ground, the name in a
// band of two lines under it, the border shown while equipped and the button, each kept clear
// of the card's edge.
Template ItemCardTemplate() {
    Template t;
    t.name = "ItemCard";
    t.build = [](GameObject& root) {
        World& world = World::Current();
        const uikit::Theme& th = uikit::theme();
        root.AddComponent<RectTransform>()->sizeDelta = kSkinCard;
        // The border: a gold frame around the card while its skin is equipped.
        auto* border = root.AddComponent<Image>();
        border->color = th.gold;
        Image* edge = uikit::Panel(world, "Face", &root.transform(), {}, kCardEdge);
        edge->rectTransform()->sizeDelta = {-2.0f * kCardInset, -2.0f * kCardInset};
        Image* face = uikit::Panel(world, "FacePlate", &edge->transform(), {}, kCardColor);
        face->rectTransform()->sizeDelta = {-2.0f * kCardEdgeWidth, -2.0f * kCardEdgeWidth};
        // The face is 222 x 294: the stage takes its top, the name the middle, the button the
        // foot, each 8 units in from the sides.
        const float inner = kSkinCard.x - 2.0f * (kCardInset + kCardEdgeWidth) - 16.0f;
        Image* stage = uikit::PanelAt(world, "IconStage", &face->transform(),
                                      {{0.5f, 1}, {0, -8 - 62}, {inner, 124}}, th.paper, false);
        Image* icon = uikit::PanelAt(world, "Icon", &stage->transform(),
                                     {{0.5f, 0.5f}, {}, {120, 120}}, glm::vec4(1.0f), false);
        // The name in two lines at the smallest readable size: a long name wraps between its
        // words inside the band instead of running over the card's edge.
        Text* name =
            uikit::LabelAt(world, "Name", &face->transform(),
                           {{0.5f, 1}, {0, -136 - 43}, {inner, 86}}, "", th.smallTextSize, th.ink);
        name->alignment = TextAnchor::MiddleCenter;
        name->lineSpacing = 0.9f;
        Text* caption = nullptr;
        Button* button = uikit::CaptionButtonAt(world, "ItemButton", &face->transform(),
                                                {{0.5f, 0}, {0, 10 + 24}, {inner, 48}}, "",
                                                th.green, th.smallTextSize, &caption, th.ink);
        // "Equip" and "Unequip" in capitals, as every button reads.
        caption->upperCase = true;
        auto* card = root.AddComponent<UIItemCard>();
        card->itemIconImage = icon;
        card->iconStage = stage;
        card->itemNameText = name;
        card->actionButtonText = caption;
        card->activeItemBorder = border;
        card->actionButtonImage = button->gameObject().GetComponent<Image>();
        card->equipColor = th.green;
        card->unequipColor = th.ink;
        card->equipTextColor = th.ink;
        card->unequipTextColor = th.paper;
        button->onClick.Add(card, [card] { card->ButtonPressed(); });
    };
    return t;
}

LoadoutUI* BuildLoadout(World& world, Transform& canvas, std::shared_ptr<const ItemTable> items) {
    const uikit::Theme& th = uikit::theme();
    uikit::ScreenParts parts =
        uikit::MakeScreen(world, "SkinsScreen", canvas, "SKINS", {1020, 1740});
    auto* loadout = parts.root->AddComponent<LoadoutUI>();
    uikit::BindClose(parts, loadout);
    loadout->balanceText =
        uikit::Balance(world, "SkinsBalance", parts.body, {{0.5f, 1}, {0, -40}, {320, 80}});
    // A page's sixteen places, drawn under the cards: a page with few skins reads as a page of
    // an album with room for more, not as an empty panel.
    const glm::vec2 gridSize = SkinsPageShape::GridSize(4);
    GridLayoutGroup* slots =
        uikit::Grid(world, "SkinsSlots", parts.body, {}, kSkinCard, 4, kSkinSpacing);
    slots->gameObject().GetComponent<RectTransform>()->Set({0.5f, 1}, {0.5f, 1}, {0.5f, 1},
                                                           {0, -kGridTop}, gridSize);
    for (int i = 0; i < 16; ++i) {
        // As large as a card's frame, which sits inside its cell.
        RectTransform* place = uikit::Element(world, "SkinsSlot", &slots->transform());
        Image* edge = uikit::Panel(world, "SkinsSlotEdge", &place->transform(), {}, kSlotEdge);
        edge->rectTransform()->sizeDelta = {-2.0f * kCardInset, -2.0f * kCardInset};
        edge->raycastTarget = false;
        Image* face = uikit::Panel(world, "SkinsSlotFace", &edge->transform(), {}, kSlotFace);
        face->rectTransform()->sizeDelta = {-10.0f, -10.0f};
        face->raycastTarget = false;
    }
    GridLayoutGroup* grid =
        uikit::Grid(world, "SkinsGrid", parts.body, {}, kSkinCard, 4, kSkinSpacing);
    grid->gameObject().GetComponent<RectTransform>()->Set({0.5f, 1}, {0.5f, 1}, {0.5f, 1},
                                                          {0, -kGridTop}, gridSize);
    Text* prompt = uikit::Label(
        world, "SkinsEmptyPrompt", parts.body, {{0.08f, 0.35f}, {0.92f, 0.65f}},
        "NO SKINS YET\n\nOPEN THE SKIN CASE TO WIN LEGS AND BODIES", th.bodyTextSize, th.hint);
    loadout->emptyInventoryPrompt = &prompt->gameObject();
    auto* slotsShown = parts.root->AddComponent<SlotsWhileOwned>();
    slotsShown->slots.Reset(&slots->gameObject());
    slotsShown->emptyPrompt.Reset(&prompt->gameObject());
    loadout->itemTable = std::move(items);
    loadout->itemCardContainer = &grid->transform();
    loadout->itemCardTemplate = ItemCardTemplate();
    loadout->cardsPerPage = 4 * 4;
    // Under the grid: the previous page, "2 / 15", the next page.
    RectTransform* pages = uikit::ElementAt(
        world, "SkinsPages", parts.body,
        {{0.5f, 1}, {0, -kGridTop - gridSize.y - 12.0f - kPagesRow.y * 0.5f}, kPagesRow});
    loadout->pagesRow = &pages->gameObject();
    Button* previous = uikit::CaptionButtonAt(world, "SkinsPreviousPage", &pages->transform(),
                                              {{0, 0.5f}, {110, 0}, {220, 96}}, "<", th.blue, 64);
    Button* next = uikit::CaptionButtonAt(world, "SkinsNextPage", &pages->transform(),
                                          {{1, 0.5f}, {-110, 0}, {220, 96}}, ">", th.blue, 64);
    loadout->pageText = uikit::Label(world, "SkinsPageText", &pages->transform(), {}, "1 / 1",
                                     th.bodyTextSize, th.ink);
    previous->onClick.Add(loadout, [loadout] { loadout->ShowPage(loadout->page() - 1); });
    next->onClick.Add(loadout, [loadout] { loadout->ShowPage(loadout->page() + 1); });
    loadout->previousPageButton = previous;
    loadout->nextPageButton = next;
    pages->gameObject().SetActive(false);
    auto* shape = parts.root->AddComponent<SkinsPageShape>();
    shape->parts = parts;
    shape->grid.Reset(grid);
    shape->slots.Reset(slots);
    shape->pages.Reset(pages);
    parts.root->SetActive(false);
    return loadout;
}

}  // namespace

ShopScreens BuildShopScreens(World& world, Transform& canvas,
                             std::shared_ptr<const UpgradeConfig> upgrade,
                             std::shared_ptr<const ItemTable> items) {
    ShopScreens s;
    s.mods = BuildMods(world, canvas, std::move(upgrade));
    s.loadout = BuildLoadout(world, canvas, std::move(items));
    return s;
}
