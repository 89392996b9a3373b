// The case strip: its geometry, its fillings and its slide.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/GameObject.h"
#include "engine/time/Random.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/cases/CaseController.h"
#include "game/cases/CaseSkinItem.h"
#include "game/uikit/UiKit.h"
#include "tests/game/cases_fixture.h"

namespace {

using Orvanth::CaseOpeningToolkit::CaseConfig;
using Orvanth::CaseOpeningToolkit::CaseOpeningVisualController;
using Orvanth::CaseOpeningToolkit::Base::CaseController;
using Orvanth::CaseOpeningToolkit::Base::CaseItemBase;
using Orvanth::CaseOpeningToolkit::Demo::CaseSkinItem;
using ItemPtr = std::shared_ptr<CaseItemBase>;

// A bare card: a rectangle carrying a copy of the item.
ItemPtr Item(std::int64_t id) {
    auto item = std::make_shared<CaseSkinItem>();
    item->itemId = id;
    // The template is stored inside the item, so a shared pointer captured here would make the
    // item own itself and never be freed.
    std::weak_ptr<CaseItemBase> source = item;
    item->itemTemplate = {"card", [source](engine::GameObject& root) {
                              root.AddComponent<engine::RectTransform>();
                              // If the item is gone by the time a card is built, the card keeps
                              // its rectangle but carries no item.
                              if (auto proto = source.lock()) proto->CopyOnto(root);
                          }};
    return item;
}

// Builds a bare strip in a window and leaves the filling to each test. MakeStrip must run first,
// since the pointers are null and the item lists empty until then.
class StripTest : public CasesFixture {
  protected:
    // The strip: a window `windowWidth` wide, cells of 36 with a spacing of 4.
    void MakeStrip(float windowWidth, std::int32_t fillerCount) {
        engine::GameObject* canvas = uikit::MakeCanvas(world, "Canvas");
        window =
            uikit::Element(world, "Window", &canvas->transform(), {{0.5f, 0.5f}, {0.5f, 0.5f}});
        window->sizeDelta = {windowWidth, 60.0f};
        engine::GameObject* stripObject = world.CreateObject("Strip", &window->transform());
        inner = stripObject->AddComponent<engine::RectTransform>();
        // The width of 10 is replaced when the strip is filled. The y of 17 lets the tests tell a
        // population, which keeps it, from a slide, which forces it to 0.
        inner->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 17.0f}, {10.0f, 36.0f});
        auto* grid = stripObject->AddComponent<engine::GridLayoutGroup>();
        grid->cellSize = {36.0f, 36.0f};
        grid->spacing = {4.0f, 0.0f};
        // A single fixed row makes the cells run left to right, so a cell's index gives its x
        // position.
        grid->constraint = engine::GridLayoutGroup::Constraint::FixedRowCount;
        grid->constraintCount = 1;
        strip = canvas->AddComponent<CaseOpeningVisualController>();
        strip->outerStrip = window;
        strip->innerStrip = inner;
        strip->startingFillerCount = fillerCount;
        // Real items have ids 1 to 4 and fillers start at 100, so an id alone tells a decoy from a
        // prize.
        for (std::int64_t id = 1; id <= 4; ++id)
            items.push_back(Item(id));
        fillers = {Item(100), Item(101)};
    }

    // The item id on each cell of the strip, left to right.
    std::vector<std::int64_t> Cells() const {
        std::vector<std::int64_t> ids;
        // A copy that has been destroyed reads as -1, which keeps the indices of the other cells
        // in place.
        for (const auto& ref : strip->AllItemsInStrip())
            ids.push_back(ref ? ref->GetComponent<CaseItemBase>()->itemId : -1);
        return ids;
    }

    engine::RectTransform* window = nullptr;
    engine::RectTransform* inner = nullptr;
    CaseOpeningVisualController* strip = nullptr;
    std::vector<ItemPtr> items;
    std::vector<ItemPtr> fillers;
};

TEST_F(StripTest, FilledStripPutsCellPUnderTheCursor) {
    MakeStrip(200.0f, 5);
    engine::Random::Seed(3);
    // The window spans 200 / 40 = 5 cells, which leaves 2 on each side of the cursor. The strip is
    // then 2 precursors, 5 starting fillers, 4 items and 2 ending cells: 13 cells, or 520 wide.
    strip->PopulateTheCaseWithNewItems(fillers, items);
    EXPECT_EQ(strip->PrecursorCount(), 2);
    EXPECT_EQ(strip->EndingCount(), 2);
    EXPECT_FLOAT_EQ(strip->ItemWidthWithPadding(), 40.0f);
    EXPECT_FLOAT_EQ(inner->rect().width, 520.0f);
    // P is the precursor count, 2. Its cell's centre lies at -260 + 2 * 40 + 18 = -162 from the
    // strip's middle, so moving the strip by 162 brings it under the cursor.
    EXPECT_FLOAT_EQ(strip->StripStartingPosition(), 162.0f);
    EXPECT_FLOAT_EQ(inner->anchoredPosition().x, 162.0f);
    EXPECT_FLOAT_EQ(inner->anchoredPosition().y, 17.0f);  // the population keeps y

    const std::vector<std::int64_t> cells = Cells();
    ASSERT_EQ(cells.size(), 13u);
    std::set<std::int64_t> real;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Cells 0 to 6 are precursors and starting fillers, 7 to 10 the real items, 11 and 12 the
        // ending.
        const bool decoy = i < 7 || i > 10;
        EXPECT_EQ(cells[i] >= 100, decoy) << "cell " << i;
        if (!decoy) real.insert(cells[i]);
    }
    EXPECT_EQ(real, (std::set<std::int64_t>{1, 2, 3, 4}));  // each item once, shuffled

    // After the canvas pass the cell P sits under the window's centre.
    runner.Advance(1);
    const engine::GameObject* cellP = strip->AllItemsInStrip()[2].Get();
    const glm::vec2 centre = cellP->GetComponent<engine::RectTransform>()->ScreenBounds().center();
    EXPECT_NEAR(centre.x, window->ScreenBounds().center().x, 0.01f);
}

TEST_F(StripTest, SlideLandsInsideThePickedCellBracketedByItsEvents) {
    MakeStrip(200.0f, 5);
    engine::Random::Seed(5);
    strip->PopulateTheCaseWithNewItems(fillers, items);
    // The item whose shuffled place is 2 lands at 162 - 40 * 7 = -118, within 17 of it.
    std::int32_t index = -1;
    // PlayCaseOpening takes an index into the items as given, so the shuffled place has to be
    // mapped back to it.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (strip->ShuffledPlaceOf(items[i].get()) == 2) index = static_cast<std::int32_t>(i);
    ASSERT_GE(index, 0);
    // Shuffled place 2 is cell 2 + 5 + 2 = 9, passed here counted from one as 10. The cursor
    // starts on cell 2, hence the 7 cells of travel.
    EXPECT_FLOAT_EQ(strip->CalculateLandingPointForSelectedItem(2 + 2 + 5 + 1), -118.0f);

    int starts = 0;
    int completes = 0;
    float atStart = 0.0f;
    strip->OnAnimationStart.Add(this, [&] {
        ++starts;
        atStart = inner->anchoredPosition().x;
    });
    strip->OnAnimationComplete.Add(this, [&] { ++completes; });
    strip->PlayCaseOpening(index);
    EXPECT_EQ(starts, 1);
    EXPECT_FLOAT_EQ(atStart, 162.0f);  // the listeners ran before the slide moved anything
    runner.Advance(1);
    EXPECT_FLOAT_EQ(inner->anchoredPosition().y, 0.0f);  // forced to 0 from the first update
    EXPECT_LT(inner->anchoredPosition().x, 162.0f);
    // The two advances bracket the end of the slide: still running after about 1.45 s, finished
    // 0.1 s later.
    runner.AdvanceSeconds(1.45);
    EXPECT_EQ(completes, 0);
    runner.AdvanceSeconds(0.1);
    EXPECT_EQ(completes, 1);
    const float end = inner->anchoredPosition().x;
    // A cell is 36 wide, so 17 to either side of its centre stays 1 short of the edge: -118 - 17 =
    // -135 and -118 + 17 = -101.
    EXPECT_GE(end, -135.0f);
    EXPECT_LE(end, -101.0f);
    runner.AdvanceSeconds(1.0);
    EXPECT_EQ(completes, 1);

    // Over many slides the landing covers the cell's range and never leaves it.
    float lo = 1e9f;
    float hi = -1e9f;
    for (int i = 0; i < 400; ++i) {
        const float x = strip->GetRangeWithinItem(-118.0f);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    EXPECT_GE(lo, -135.0f);
    EXPECT_LE(hi, -101.0f);
    // The draws must also come within 3 of both ends, so a landing that always hit the centre
    // would fail.
    EXPECT_LT(lo, -132.0f);
    EXPECT_GT(hi, -104.0f);
}

TEST_F(StripTest, NarrowWindowHasNoDecoysBesideTheCursor) {
    MakeStrip(60.0f, 5);
    strip->PopulateTheCaseWithNewItems(fillers, items);
    // A window of 60 holds only one and a half cells, so none fits beside the cursor and the strip
    // is 5 fillers and 4 items.
    EXPECT_EQ(strip->PrecursorCount(), 0);
    EXPECT_EQ(Cells().size(), 9u);
    // With no precursors the first cell starts under the cursor: 9 * 40 = 360, and (360 - 36) / 2
    // = 162.
    EXPECT_FLOAT_EQ(strip->StripStartingPosition(), (inner->rect().width - 36.0f) * 0.5f);
    for (std::size_t i = 5; i < 9; ++i)
        EXPECT_LT(Cells()[i], 100) << "the items end the strip";
}

TEST_F(StripTest, PopulationAfterPopulationLeavesOnlyTheNewCopies) {
    MakeStrip(200.0f, 5);
    strip->PopulateTheCaseWithNewItems(fillers, items);
    // The references are copied out, because the next population replaces the strip's own list.
    std::vector<engine::Ref<engine::GameObject>> first = strip->AllItemsInStrip();
    strip->PopulateTheCaseWithNewItems(fillers, items);
    EXPECT_EQ(strip->AllItemsInStrip().size(), 13u);
    // Destruction waits for the end of the frame, so the old cards are deactivated first;
    // otherwise the grid would lay out 26 cells in between.
    for (const auto& old : first)
        EXPECT_FALSE(old->activeSelf()) << "out of the grid at once";
    runner.Advance(1);
    for (const auto& old : first)
        EXPECT_FALSE(old) << "gone at the end of the frame";
    for (const auto& copy : strip->AllItemsInStrip())
        EXPECT_TRUE(copy);
    EXPECT_EQ(static_cast<int>(inner->transform().children().size()), 13);
}

// A case on the strip, to open it.
class StripCase : public CaseController {
  public:
    // Init runs on each activation, which is why the test below switches the object off and on
    // once the config is set.
    void OnEnable() override { Init(); }
};

TEST_F(StripTest, OpenCaseRefillsUnlessToldToKeepTheStrip) {
    MakeStrip(200.0f, 5);
    auto config = std::make_shared<CaseConfig>();
    config->fillerItems = fillers;
    Orvanth::CaseOpeningToolkit::Probability::ProbabilityGroup group;
    group.probability = 10;
    group.items = items;
    config->probabilityGroups.push_back(group);
    auto* opener = strip->gameObject().AddComponent<StripCase>();
    opener->caseConfig = config;
    strip->gameObject().SetActive(false);  // its activation ran before the config was set
    strip->gameObject().SetActive(true);
    runner.Advance(1);
    ASSERT_EQ(Cells().size(), 13u);  // Init took the strip on its object and filled it

    // This copy holds references to the card objects, so the comparisons below are about identity
    // and not about equal ids.
    const auto before = strip->AllItemsInStrip();
    opener->OpenCase(true);
    EXPECT_TRUE(strip->AllItemsInStrip() == before) << "the same copies in the same order";
    ASSERT_NE(opener->SelectedItem(), nullptr);
    // The slide has to end before the next opening; two seconds is longer than it runs.
    runner.AdvanceSeconds(2.0);
    opener->OpenCase(false);
    EXPECT_FALSE(strip->AllItemsInStrip()[0] == before[0]);

    // A drawn group without items starts nothing.
    config->probabilityGroups[0].items.clear();
    int starts = 0;
    strip->OnAnimationStart.Add(this, [&] { ++starts; });
    // The refilled opening is still sliding, so it is run out before the empty draw is tried.
    runner.AdvanceSeconds(2.0);
    opener->OpenCase(true);
    EXPECT_EQ(starts, 0);
    // The item picked by the opening before must not linger as the selection.
    EXPECT_EQ(opener->SelectedItem(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "holds no items"));
}

}  // namespace
