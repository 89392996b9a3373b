#include "game/cases/CaseScreen.h"

#include <fmt/format.h>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/cases/BlueCaseController.h"
#include "game/cases/CaseItemCard.h"
#include "game/cases/CaseOpeningScreenUI.h"
#include "game/cases/CaseOpeningVisualController.h"
#include "game/cases/CasesContent.h"
#include "game/cases/ChestController.h"
#include "game/cases/ClaimPanel.h"
#include "game/cases/CoinCaseController.h"
#include "game/cases/CoinCaseItem.h"
#include "game/cases/EndGameUICoinManager.h"
#include "game/cases/UIBlueCaseCardSelection.h"
#include "game/cases/UICaseInfoPanel.h"
#include "game/cases/UICoinCaseCardSelection.h"
#include "game/uikit/UIScreen.h"
#include "game/uikit/UiKit.h"

using namespace Orvanth::CaseOpeningToolkit;
using namespace Orvanth::CaseOpeningToolkit::Demo;
using namespace Orvanth::CaseOpeningToolkit::Demo::UI;
using engine::GameObject;
using engine::Transform;
using engine::World;

namespace {

const glm::vec4 kCard{0.15f, 0.17f, 0.26f, 1.0f};
const glm::vec4 kWindow{0.05f, 0.05f, 0.08f, 1.0f};
const glm::vec4 kWhite{1.0f};
const glm::vec4 kMuted{0.72f, 0.75f, 0.85f, 1.0f};
const glm::vec4 kGoldText{1.0f, 0.84f, 0.30f, 1.0f};
// Green buttons carry ink captions (8:1), as everywhere in the game.
const glm::vec4 kGreen = uikit::theme().green;
// Deep enough for white captions to stand out (the theme's blue, 6:1).
const glm::vec4 kBlue = uikit::theme().blue;
const glm::vec4 kAdPurple{0.55f, 0.30f, 0.85f, 1.0f};
const glm::vec4 kGrey{0.35f, 0.37f, 0.45f, 1.0f};
const glm::vec4 kCursor{1.0f, 0.84f, 0.25f, 1.0f};

// The screen's panel on a phone, and in a wide window, where the two cards stand side by side.
const glm::vec2 kTallPanel{1000.0f, 1740.0f};
const glm::vec2 kWidePanel{1900.0f, 1400.0f};
// The measures a wide window gives the screen's pieces (canvas units). Everything keeps the size
// it has on a phone; only the places change, so nothing is squashed by the lower panel.
// A case card, as large as on a phone (88% of the body's width, 45% of the cards' panel).
const glm::vec2 kCaseCard{815.0f, 596.0f};
// An open case's panel: the body's width, between the balance's row and WHAT'S INSIDE.
const glm::vec2 kWideOpenPanel{1826.0f, 1060.0f};
// The rows of an open case's panel, measured from its top, and their sizes on a phone.
constexpr float kTitleRow = 60.0f, kHintRow = 160.0f, kStripRow = 370.0f, kResultRow = 575.0f,
                kOpenRow = 690.0f, kAdvertRow = 815.0f, kAfterAdvertRow = 940.0f;
const glm::vec2 kTitleSize{741.0f, 119.0f};
const glm::vec2 kHintSize{778.0f, 80.0f};
const glm::vec2 kStripSize{926.0f, 291.5f};
const glm::vec2 kResultSize{833.0f, 93.0f};
const glm::vec2 kOpenSize{519.0f, 106.0f};
const glm::vec2 kAdvertSize{648.0f, 106.0f};

// A piece of an open case's panel in a wide window: centred `row` units under the panel's top.
uikit::Spot Row(float row, glm::vec2 size) {
    return {{0.5f, 1.0f}, {0.0f, -row}, size};
}

// Gives the case screen its wide panel in a wide window and its tall one on a phone.
class CaseScreenShape : public engine::Component {
  public:
    uikit::ScreenParts parts;

    void OnEnable() override { Shape(); }
    void OnAfterFrame() override { Shape(); }

  private:
    void Shape() {
        auto* rt = gameObject().GetComponent<engine::RectTransform>();
        if (!rt) return;
        const bool wide = uikit::IsWide(*rt);
        if (shaped_ && wide == wide_) return;
        uikit::ResizeScreen(parts, wide ? kWidePanel : kTallPanel);
        wide_ = wide;
        shaped_ = true;
    }
    bool wide_ = false;
    bool shaped_ = false;
};

engine::Button* MakeButton(World& world, const std::string& name, Transform* parent,
                           uikit::Area area, const std::string& caption, glm::vec4 color,
                           engine::Text** captionOut = nullptr, float fontSize = 52.0f) {
    // Ink on the light plates (green, the grey of WHAT'S INSIDE), white on the deep ones.
    const bool light = color == kGreen || color == uikit::theme().grey;
    const glm::vec4 text = light ? uikit::theme().ink : glm::vec4(1.0f);
    return uikit::CaptionButton(world, name, parent, area, caption, color, fontSize, captionOut,
                                text);
}

engine::Image* Picture(World& world, const std::string& name, Transform* parent, uikit::Area area,
                       std::shared_ptr<engine::Texture2D> texture) {
    engine::Image* image = uikit::Panel(world, name, parent, area, kWhite);
    image->sprite = std::move(texture);
    image->raycastTarget = false;
    return image;
}

// The skins' pictures are painted when the case screen is first shown rather than when a level
// builds it: each is an off-screen drawing whose pixels stay on our side until it is drawn, and
// a race that never opens the cases needs none of them. Showing the screen paints those not yet
// painted and gives the preview tiles theirs.
class SkinPicturesOnShow : public engine::Component {
  public:
    std::shared_ptr<CaseConfig> config;
    const ItemTable* catalogue = nullptr;
    std::vector<std::pair<engine::Ref<engine::Image>, std::shared_ptr<Base::CaseItemBase>>>
        previews;

    void OnEnable() override {
        if (config && catalogue) RefreshSkinIcons(*config, *catalogue);
        for (auto& [image, item] : previews) {
            if (!image || !item) continue;
            image->sprite = item->itemIcon.texture;
            image->color = item->itemIcon.color;
            image->SetAllDirty();
        }
    }
};

// What the skin case can give, where the coin case shows its coins: one skin of each tier the
// case draws from, commonest first, each on a tile framed in its tier's colour. The tiles'
// pictures go to `pictures`, which keeps them up to date.
void SkinCasePreview(World& world, Transform* card, uikit::Area area, const CasesContent& cases,
                     SkinPicturesOnShow& pictures) {
    const auto& groups = cases.skinCase.config->probabilityGroups;
    std::vector<std::pair<std::shared_ptr<Base::CaseItemBase>, CaseCardTier>> shown;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].probability <= 0 || groups[g].items.empty() || !groups[g].items.front())
            continue;
        const auto& tiers = cases.skinCase.groupTiers;
        shown.emplace_back(groups[g].items.front(),
                           g < tiers.size() ? tiers[g] : CaseCardTier::Common);
    }
    engine::RectTransform* row = uikit::Element(world, "SkinCaseCardPreview", card, area);
    const float count = static_cast<float>(shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto& [item, tier] = shown[i];
        const std::string name = "SkinCaseCardPreview" + std::to_string(i + 1);
        engine::Image* frame =
            uikit::PanelAt(world, name, &row->transform(),
                           {{(static_cast<float>(i) + 0.5f) / count, 0.5f}, {}, {170.0f, 170.0f}},
                           TierColor(tier), false);
        engine::Image* plate = uikit::PanelAt(world, name + "Plate", &frame->transform(),
                                              {{0.5f, 0.5f}, {}, {154.0f, 154.0f}}, kWindow, false);
        engine::Image* icon =
            uikit::PanelAt(world, name + "Icon", &plate->transform(),
                           {{0.5f, 0.5f}, {}, {140.0f, 140.0f}}, item->itemIcon.color, false);
        icon->sprite = item->itemIcon.texture;
        pictures.previews.emplace_back(icon, item);
    }
}

// A clipped strip window with the moving strip and the cursor; the strip controller goes on owner.
CaseOpeningVisualController* BuildStrip(World& world, GameObject& owner, Transform* parent,
                                        uikit::Area area, const std::string& prefix,
                                        const CasesContent& cases) {
    engine::Image* frame = uikit::Panel(world, prefix + "StripFrame", parent, area, kCursor);
    frame->raycastTarget = false;
    // As wide as on a phone in every window: the strip's window decides how many cards it lays
    // out (and so how many random fillers it draws), and it lays them out as soon as its panel
    // shows, before the panel's pieces have moved to their wide places.
    frame->rectTransform()->Set({0.5f, area.min.y}, {0.5f, area.max.y}, {0.5f, 0.5f}, {0.0f, 0.0f},
                                {kStripSize.x, 0.0f});
    uikit::PlaceWhenWide(frame->gameObject(), Row(kStripRow, kStripSize));
    engine::Image* window =
        uikit::Panel(world, prefix + "StripWindow", &frame->transform(), {}, kWindow);
    window->rectTransform()->sizeDelta = {0.0f, -12.0f};
    window->raycastTarget = false;
    window->gameObject().AddComponent<engine::RectMask>();

    // Cards a little taller than wide: the picture above, a name of two lines below.
    const glm::vec2 cell{cases.strip.cellWidth, cases.strip.cellWidth * 1.15f};
    GameObject* stripObject = world.CreateObject(prefix + "Strip", &window->transform());
    auto* strip = stripObject->AddComponent<engine::RectTransform>();
    strip->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, cell);
    auto* grid = stripObject->AddComponent<engine::GridLayoutGroup>();
    grid->cellSize = cell;
    grid->spacing = {cases.strip.spacing, 0.0f};
    grid->constraint = engine::GridLayoutGroup::Constraint::FixedRowCount;
    grid->constraintCount = 1;

    // The cursor: a bar down the window's centre with a pointer above and below. The bar stops
    // above the cards' names, so the name under it stays readable.
    engine::Image* bar =
        uikit::Panel(world, prefix + "Cursor", &frame->transform(), {{0.5f, 0.46f}, {0.5f, 1.0f}},
                     glm::vec4(kCursor.r, kCursor.g, kCursor.b, 0.9f));
    bar->rectTransform()->sizeDelta = {10.0f, 24.0f};
    bar->raycastTarget = false;
    for (float y : {0.0f, 1.0f}) {
        engine::Image* tip = uikit::Panel(world, prefix + "CursorTip", &frame->transform(),
                                          {{0.5f, y}, {0.5f, y}}, kCursor);
        tip->rectTransform()->sizeDelta = {34.0f, 34.0f};
        tip->transform().SetLocalEulerAngles({0.0f, 0.0f, 45.0f});
        tip->raycastTarget = false;
    }

    auto* strip_controller = owner.AddComponent<CaseOpeningVisualController>();
    strip_controller->outerStrip = window->rectTransform();
    strip_controller->innerStrip = strip;
    strip_controller->_gridLayoutGroup = grid;
    strip_controller->maxLandingPadding = cases.strip.maxLandingPadding;
    strip_controller->animationDuration = cases.strip.animationDuration;
    strip_controller->startingFillerCount = cases.strip.startingFillerCount;
    return strip_controller;
}

engine::Text* Title(World& world, const std::string& name, Transform* parent, uikit::Area area,
                    const std::string& text, float size = 72.0f,
                    glm::vec4 color = uikit::theme().ink) {
    return uikit::Label(world, name, parent, area, text, size, color);
}

std::string CooldownWords(std::int32_t minutes) {
    if (minutes % 60 == 0) return fmt::format("{} hour{}", minutes / 60, minutes == 60 ? "" : "s");
    return fmt::format("{} minutes", minutes);
}

std::string InfoText(const CasesContent& cases) {
    std::string text;
    auto describe = [&](const CaseConfig& config, bool coins) {
        for (const auto& group : config.probabilityGroups) {
            std::string names;
            for (const auto& item : group.items) {
                if (!names.empty()) names += ", ";
                const auto* pile = dynamic_cast<const CoinCaseItem*>(item.get());
                names += coins && pile ? std::to_string(pile->coinAmount) : item->itemName;
            }
            text += fmt::format("  {}: {}\n", group.trueProbabilityDisplay, names);
        }
    };
    text += fmt::format("COIN CASE, free every {}\n",
                        CooldownWords(cases.coinCase.minuteIntervalToOpen));
    describe(*cases.coinCase.config, true);
    text += fmt::format("\nSKIN CASE, {} coins\n", cases.skinCase.config->casePrice);
    describe(*cases.skinCase.config, false);
    text += "\nA skin you own already sells for coins.";
    return text;
}

}  // namespace

CaseScreenObjects BuildCaseScreen(World& world, Transform& screens, const CasesContent& cases,
                                  const ItemTable* catalogue) {
    // Components wake once the whole screen is wired, and only those left active.
    World::BuildScope scope(world);
    CaseScreenObjects out;
    const uikit::Theme& th = uikit::theme();
    uikit::ScreenParts parts =
        uikit::MakeScreen(world, "CaseOpeningScreen", screens, "CASES", kTallPanel);
    GameObject& screenObject = *parts.root;
    screenObject.AddComponent<CaseScreenShape>()->parts = parts;
    Transform* root = parts.body;
    auto* screen = screenObject.AddComponent<CaseOpeningScreenUI>();
    uikit::BindClose(parts, screen);
    out.screen = screen;
    engine::Text* balanceText = uikit::Balance(
        world, "CaseBalance", root, uikit::Spot{{0.0f, 1.0f}, {170.0f, -50.0f}, {320.0f, 90.0f}});
    screen->balanceText = balanceText;
    GameObject* balanceCoin = balanceText->transform().parent()
                                  ? &balanceText->transform().parent()->gameObject()
                                  : &balanceText->gameObject();
    for (Transform* child : balanceCoin->transform().children())
        if (child->gameObject().GetComponent<engine::Image>()) balanceCoin = &child->gameObject();

    // The selection panel: one card per case.
    GameObject* selection =
        &uikit::Element(world, "CaseSelectionPanel", root, {{0.0f, 0.05f}, {1.0f, 0.93f}})
             ->gameObject();
    screen->caseSelectionPanel = selection;
    GameObject* coinPanel =
        &uikit::Element(world, "CoinCaseOpenPanel", root, {{0.0f, 0.05f}, {1.0f, 0.93f}})
             ->gameObject();
    GameObject* skinPanel =
        &uikit::Element(world, "SkinCaseOpenPanel", root, {{0.0f, 0.05f}, {1.0f, 0.93f}})
             ->gameObject();
    screen->coinOpenPanel = coinPanel;
    screen->blueCaseOpenPanel = skinPanel;
    uikit::PlaceWhenWide(*selection, {{0.5f, 0.5f}, {0.0f, 10.0f}, {kWideOpenPanel.x, 800.0f}});
    for (GameObject* panel : {coinPanel, skinPanel})
        uikit::PlaceWhenWide(*panel, {{0.5f, 0.5f}, {0.0f, 25.0f}, kWideOpenPanel});
    auto wide = [](auto* piece, uikit::Spot spot) {
        uikit::PlaceWhenWide(piece->gameObject(), spot);
    };

    // ---- the coin case's panel
    wide(Title(world, "CoinCaseTitle", &coinPanel->transform(), {{0.1f, 0.88f}, {0.9f, 0.97f}},
               "COIN CASE"),
         Row(kTitleRow, kTitleSize));
    wide(Title(world, "CoinCaseHint", &coinPanel->transform(), {{0.08f, 0.81f}, {0.92f, 0.87f}},
               fmt::format("Free every {}. Watch an advert for one more.",
                           CooldownWords(cases.coinCase.minuteIntervalToOpen)),
               uikit::theme().smallTextSize, uikit::theme().hint),
         Row(kHintRow, kHintSize));
    CaseOpeningVisualController* coinStrip =
        BuildStrip(world, *coinPanel, &coinPanel->transform(), {{0.0f, 0.5f}, {1.0f, 0.72f}},
                   "CoinCase", cases);
    auto* coinCase = coinPanel->AddComponent<CoinCaseController>();
    out.coinCase = coinCase;
    coinCase->caseConfig = cases.coinCase.config;
    coinCase->caseOpeningVisualController = coinStrip;
    coinCase->minuteIntervalToOpen = cases.coinCase.minuteIntervalToOpen;
    coinCase->withAdMinuteIntervalToOpen = cases.coinCase.withAdMinuteIntervalToOpen;
    coinCase->balanceText = balanceText;
    engine::Text* coinOpenText = nullptr;
    coinCase->actionButton =
        MakeButton(world, "CoinCaseOpenButton", &coinPanel->transform(),
                   {{0.22f, 0.33f}, {0.78f, 0.41f}}, "Open", kGreen, &coinOpenText, 60.0f);
    coinCase->actionButtonText = coinOpenText;
    wide(coinCase->actionButton.Get(), Row(kOpenRow, kOpenSize));
    coinCase->resultText = Title(world, "CoinCaseResult", &coinPanel->transform(),
                                 {{0.05f, 0.42f}, {0.95f, 0.49f}}, "", 60.0f, th.ink);
    wide(coinCase->resultText.Get(), Row(kResultRow, kResultSize));
    coinCase->resultText->gameObject().SetActive(false);
    coinCase->watchAdButton = MakeButton(world, "CoinCaseWatchAdButton", &coinPanel->transform(),
                                         {{0.15f, 0.21f}, {0.85f, 0.29f}},
                                         "WATCH AD: ONE MORE OPENING", kAdPurple, nullptr, 44.0f);
    coinCase->openAfterAdButton =
        MakeButton(world, "CoinCaseOpenAfterAdButton", &coinPanel->transform(),
                   {{0.22f, 0.09f}, {0.78f, 0.17f}}, "OPEN (ADVERT)", kGreen, nullptr, 52.0f);
    wide(coinCase->watchAdButton.Get(), Row(kAdvertRow, kAdvertSize));
    wide(coinCase->openAfterAdButton.Get(), Row(kAfterAdvertRow, kOpenSize));
    coinCase->actionButton->onClick.Add(coinCase, [coinCase] { coinCase->OpenCase(false); });
    coinCase->openAfterAdButton->onClick.Add(coinCase, [coinCase] { coinCase->OpenCase(false); });
    coinCase->watchAdButton->onClick.Add(coinCase, [coinCase] { coinCase->WatchAd(); });
    // The payout burst: from the strip's centre to the balance's coin.
    auto* burst = coinPanel->AddComponent<EndGameUICoinManager>();
    coinCase->endGameUICoinManager = burst;
    // Leaving the panel before the pictures set off hands them back to the pool, so they do not
    // wait, frozen, for the next visit.
    if (parts.close) parts.close->onClick.Add(burst, [burst] { burst->CollectRemainingCoins(); });
    GameObject* marker = &uikit::Element(world, "CoinBurstMarker", &coinPanel->transform(),
                                         {{0.5f, 0.61f}, {0.5f, 0.61f}})
                              ->gameObject();
    uikit::PlaceWhenWide(*marker, Row(kStripRow, {0.0f, 0.0f}));
    burst->spawnMarker = marker;
    burst->gatheringTarget = balanceCoin;
    burst->caseOpeningPanel = coinPanel;
    burst->minSpawnCount = cases.coinCase.minSpawnCount;
    burst->maxSpawnCount = cases.coinCase.maxSpawnCount;
    burst->minSpawnRadius = cases.coinCase.minSpawnRadius;
    burst->maxSpawnRadius = cases.coinCase.maxSpawnRadius;
    burst->coinTemplate.name = "Case Coin";
    burst->coinTemplate.build = [](GameObject& coin) {
        auto* rect = coin.AddComponent<engine::RectTransform>();
        rect->sizeDelta = {72.0f, 72.0f};
        auto* image = coin.AddComponent<engine::Image>();
        image->sprite = CoinPicture();
        image->raycastTarget = false;
    };

    // ---- the skin case's panel
    wide(Title(world, "SkinCaseTitle", &skinPanel->transform(), {{0.1f, 0.88f}, {0.9f, 0.97f}},
               "SKIN CASE"),
         Row(kTitleRow, kTitleSize));
    wide(Title(world, "SkinCaseHint", &skinPanel->transform(), {{0.08f, 0.81f}, {0.92f, 0.87f}},
               "A random skin. One you own already sells for coins.", uikit::theme().smallTextSize,
               uikit::theme().hint),
         Row(kHintRow, kHintSize));
    CaseOpeningVisualController* skinStrip =
        BuildStrip(world, *skinPanel, &skinPanel->transform(), {{0.0f, 0.5f}, {1.0f, 0.72f}},
                   "SkinCase", cases);
    auto* skinCase = skinPanel->AddComponent<BlueCaseController>();
    out.skinCase = skinCase;
    skinCase->caseConfig = cases.skinCase.config;
    skinCase->caseOpeningVisualController = skinStrip;
    skinCase->withAdMinuteIntervalToOpen = cases.skinCase.withAdMinuteIntervalToOpen;
    engine::Text* skinOpenText = nullptr;
    skinCase->actionButton =
        MakeButton(world, "SkinCaseOpenButton", &skinPanel->transform(),
                   {{0.22f, 0.33f}, {0.78f, 0.41f}}, "", kBlue, &skinOpenText, 60.0f);
    skinCase->actionButtonText = skinOpenText;
    wide(skinCase->actionButton.Get(), Row(kOpenRow, kOpenSize));
    engine::Image* priceCoin =
        Picture(world, "SkinCasePriceCoin", &skinCase->actionButton->transform(),
                {{0.12f, 0.15f}, {0.12f, 0.85f}}, CoinPicture());
    priceCoin->rectTransform()->sizeDelta = {60.0f, 0.0f};
    skinCase->watchAdButton = MakeButton(world, "SkinCaseWatchAdButton", &skinPanel->transform(),
                                         {{0.15f, 0.21f}, {0.85f, 0.29f}}, "WATCH AD: +250 COINS",
                                         kAdPurple, nullptr, 44.0f);
    wide(skinCase->watchAdButton.Get(), Row(kAdvertRow, kAdvertSize));
    skinCase->actionButton->onClick.Add(skinCase, [skinCase] { skinCase->OpenCase(false); });
    skinCase->watchAdButton->onClick.Add(skinCase, [skinCase] { skinCase->WatchAd(); });

    // The claim panel over the skin case's panel.
    engine::Image* claimBack = uikit::Panel(world, "ClaimPanel", &skinPanel->transform(),
                                            {{0.08f, 0.06f}, {0.92f, 0.8f}}, kCard);
    // As wide as on a phone (84% of the case's panel there), under the title and the hint; a
    // little lower, so its picture comes out square.
    wide(claimBack, Row(kHintRow + 40.0f + 420.0f + 10.0f, {778.0f, 840.0f}));
    auto* claim = claimBack->gameObject().AddComponent<ClaimPanel>();
    skinCase->claimPanel = claim;
    Title(world, "ClaimTitle", &claimBack->transform(), {{0.05f, 0.86f}, {0.95f, 0.97f}}, "YOU WON",
          64.0f, kGoldText);
    // Square, so the skin's picture is not stretched, whatever the panel's height.
    engine::Image* claimFrame =
        uikit::PanelAt(world, "ClaimIconFrame", &claimBack->transform(),
                       {{0.5f, 0.625f}, {0.0f, 0.0f}, {380.0f, 380.0f}}, kWindow);
    claimFrame->raycastTarget = false;
    claim->iconImage = Picture(world, "ClaimIcon", &claimFrame->transform(),
                               {{0.08f, 0.08f}, {0.92f, 0.92f}}, nullptr);
    claim->itemNameText = Title(world, "ClaimItemName", &claimBack->transform(),
                                {{0.05f, 0.3f}, {0.95f, 0.4f}}, "", 60.0f, kWhite);
    claim->extraText =
        Title(world, "ClaimOwnedNote", &claimBack->transform(), {{0.05f, 0.22f}, {0.95f, 0.3f}},
              "You own this skin already.", uikit::theme().smallTextSize, kMuted);
    claim->claimButton = MakeButton(world, "ClaimButton", &claimBack->transform(),
                                    {{0.2f, 0.06f}, {0.8f, 0.18f}}, "CLAIM", kGreen);
    engine::Text* sellText = nullptr;
    claim->sellButton = MakeButton(world, "SellButton", &claimBack->transform(),
                                   {{0.2f, 0.06f}, {0.8f, 0.18f}}, "SELL", kBlue, &sellText);
    claim->sellButtonText = sellText;
    for (engine::Button* button : {claim->claimButton.Get(), claim->sellButton.Get()})
        wide(button, {{0.5f, 0.0f}, {0.0f, 100.0f}, {467.0f, 118.0f}});
    claim->claimButton->onClick.Add(claim, [claim] { claim->ClaimItem(); });
    claim->sellButton->onClick.Add(claim, [claim] { claim->SellItem(); });
    claimBack->gameObject().SetActive(false);

    // ---- the cards
    auto card = [&](const std::string& name, uikit::Area area, const std::string& title,
                    const std::string& hint, std::shared_ptr<engine::Texture2D> picture) {
        engine::Image* back = uikit::Panel(world, name, &selection->transform(), area, kCard);
        Title(world, name + "Title", &back->transform(), {{0.05f, 0.82f}, {0.95f, 0.96f}}, title,
              68.0f, kWhite);
        Title(world, name + "Hint", &back->transform(), {{0.05f, 0.72f}, {0.95f, 0.82f}}, hint,
              uikit::theme().smallTextSize, kMuted);
        if (picture)
            Picture(world, name + "Picture", &back->transform(), {{0.34f, 0.36f}, {0.66f, 0.72f}},
                    std::move(picture));
        return back;
    };
    engine::Image* coinCard =
        card("CoinCaseCard", {{0.06f, 0.51f}, {0.94f, 0.96f}}, "COIN CASE",
             fmt::format("Free coins every {}", CooldownWords(cases.coinCase.minuteIntervalToOpen)),
             CoinPileIcon(500).texture);
    wide(coinCard, {{0.5f, 0.5f}, {-440.0f, 0.0f}, kCaseCard});
    auto* coinCardUi = coinCard->gameObject().AddComponent<UICoinCaseCardSelection>();
    coinCardUi->coinCaseController = coinCase;
    coinCardUi->caseSelectionPanel = selection;
    coinCardUi->caseOpeningPanel = coinPanel;
    engine::Text* coinCardText = nullptr;
    coinCardUi->openButton =
        MakeButton(world, "CoinCaseCardButton", &coinCard->transform(),
                   {{0.25f, 0.2f}, {0.75f, 0.335f}}, "Open", kGreen, &coinCardText, 56.0f);
    coinCardUi->actionButtonText = coinCardText;
    // Its caption takes two lines at the smallest readable size: the button is as tall as they are.
    coinCardUi->watchAdButton =
        MakeButton(world, "CoinCaseCardWatchAdButton", &coinCard->transform(),
                   {{0.12f, 0.02f}, {0.88f, 0.175f}}, "WATCH AD: ONE MORE OPENING", kAdPurple,
                   nullptr, uikit::theme().smallTextSize);
    coinCardUi->openAfterAdButton =
        MakeButton(world, "CoinCaseCardOpenAfterAdButton", &coinCard->transform(),
                   {{0.12f, 0.04f}, {0.88f, 0.16f}}, "OPEN (ADVERT)", kGreen, nullptr, 44.0f);
    coinCardUi->openButton->onClick.Add(coinCardUi, [coinCardUi] { coinCardUi->Select(); });
    coinCardUi->openAfterAdButton->onClick.Add(coinCardUi, [coinCardUi] { coinCardUi->Select(); });
    coinCardUi->watchAdButton->onClick.Add(coinCardUi, [coinCase] { coinCase->WatchAd(); });

    engine::Image* skinCard = card("SkinCaseCard", {{0.06f, 0.03f}, {0.94f, 0.48f}}, "SKIN CASE",
                                   "A random skin for your walker", nullptr);
    wide(skinCard, {{0.5f, 0.5f}, {440.0f, 0.0f}, kCaseCard});
    auto* pictures = screenObject.AddComponent<SkinPicturesOnShow>();
    pictures->config = cases.skinCase.config;
    pictures->catalogue = catalogue;
    SkinCasePreview(world, &skinCard->transform(), {{0.04f, 0.37f}, {0.96f, 0.71f}}, cases,
                    *pictures);
    auto* skinCardUi = skinCard->gameObject().AddComponent<UIBlueCaseCardSelection>();
    skinCardUi->blueCaseController = skinCase;
    skinCardUi->caseSelectionPanel = selection;
    skinCardUi->caseOpeningPanel = skinPanel;
    engine::Text* skinCardText = nullptr;
    skinCardUi->openButton =
        MakeButton(world, "SkinCaseCardButton", &skinCard->transform(),
                   {{0.25f, 0.2f}, {0.75f, 0.335f}}, "", kBlue, &skinCardText, 56.0f);
    skinCardUi->actionButtonPriceText = skinCardText;
    engine::Image* cardCoin =
        Picture(world, "SkinCaseCardPriceCoin", &skinCardUi->openButton->transform(),
                {{0.14f, 0.15f}, {0.14f, 0.85f}}, CoinPicture());
    cardCoin->rectTransform()->sizeDelta = {56.0f, 0.0f};
    skinCardUi->watchAdButton = MakeButton(world, "SkinCaseCardWatchAdButton",
                                           &skinCard->transform(), {{0.12f, 0.04f}, {0.88f, 0.16f}},
                                           "WATCH AD: +250 COINS", kAdPurple, nullptr, 40.0f);
    skinCardUi->openButton->onClick.Add(skinCardUi, [skinCardUi] { skinCardUi->Select(); });
    skinCardUi->watchAdButton->onClick.Add(skinCardUi, [skinCase] { skinCase->WatchAd(); });

    // ---- the information panel, over everything
    engine::Button* infoButton =
        MakeButton(world, "CaseInfoButton", root, {{0.30f, 0.0f}, {0.70f, 0.045f}}, "WHAT'S INSIDE",
                   th.grey, nullptr, th.smallTextSize);
    wide(infoButton, {{0.5f, 0.0f}, {0.0f, 34.0f}, {370.0f, 68.0f}});
    engine::Image* infoBack =
        uikit::Panel(world, "CaseInfoPanel", root, {{0.0f, 0.05f}, {1.0f, 0.95f}},
                     glm::vec4(0.1f, 0.11f, 0.17f, 1.0f));  // opaque: the cards do not show through
    wide(infoBack, {{0.5f, 0.5f}, {0.0f, 20.0f}, {kWideOpenPanel.x, 1070.0f}});
    auto* info = infoBack->gameObject().AddComponent<UICaseInfoPanel>();
    engine::Text* infoText =
        uikit::Label(world, "CaseInfoText", &infoBack->transform(),
                     {{0.06f, 0.15f}, {0.94f, 0.95f}}, InfoText(cases), 40.0f, kWhite);
    infoText->alignment = engine::TextAnchor::UpperLeft;
    // The list keeps the phone's line length, in the middle of the wider panel.
    wide(infoText, {{0.5f, 1.0f}, {0.0f, -50.0f - 820.0f * 0.5f}, {1100.0f, 820.0f}});
    engine::Button* infoClose = MakeButton(world, "CaseInfoCloseButton", &infoBack->transform(),
                                           {{0.3f, 0.03f}, {0.7f, 0.11f}}, "CLOSE", kGrey);
    wide(infoClose, {{0.5f, 0.0f}, {0.0f, 90.0f}, {370.0f, 108.0f}});
    infoButton->onClick.Add(info, [info] { info->OpenThis(); });
    infoClose->onClick.Add(info, [info] { info->CloseThis(); });
    infoBack->gameObject().SetActive(false);

    coinPanel->SetActive(false);
    skinPanel->SetActive(false);
    screenObject.SetActive(false);
    return out;
}

ChestController* BuildChest(World& world, Transform& parent, const CasesContent& cases,
                            const CaseScreenObjects& screen) {
    World::BuildScope scope(world);
    engine::RectTransform* holder = uikit::ElementAt(
        world, "Chest", &parent, {{0.0f, 1.0f}, {125.0f, -280.0f}, {190.0f, 170.0f}});
    // In a wide window it stands larger on the desk left of the board.
    uikit::PlaceWhenWide(holder->gameObject(),
                         {{0.25f, 0.0f}, {-270.0f, 450.0f}, {330.0f, 295.0f}});
    auto* chest = holder->gameObject().AddComponent<ChestController>();
    engine::Image* picture =
        Picture(world, "ChestButton", &holder->transform(), {}, ChestPicture());
    picture->raycastTarget = true;
    auto* button = picture->gameObject().AddComponent<engine::Button>();
    button->onClick.Add(chest, [chest] { chest->OpenCaseOpeningUI(); });
    chest->chestTransform = picture->rectTransform();
    chest->chestButton = button;
    chest->coinCaseController = screen.coinCase;
    chest->caseOpeningScreenUI = screen.screen;
    chest->upperLimit = cases.chest.upperLimit;
    chest->lowerLimit = cases.chest.lowerLimit;
    chest->rotationPower = cases.chest.rotationPower;
    chest->isPlaying = cases.chest.isPlaying;
    chest->timeRequiredSinceAppStartup = cases.chest.timeRequiredSinceAppStartup;
    return chest;
}
