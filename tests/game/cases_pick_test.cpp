// The case toolkit's data side: the weighted group draw, the item pick, the designer's
// validation, and the shared clock's tick counts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "engine/time/LocalClock.h"
#include "engine/time/Random.h"
#include "game/cases/CaseConfig.h"
#include "game/cases/CaseController.h"
#include "game/cases/CaseSkinItem.h"

namespace {

using Orvanth::CaseOpeningToolkit::CaseConfig;
using Orvanth::CaseOpeningToolkit::Base::CaseController;
using Orvanth::CaseOpeningToolkit::Base::CaseItemBase;
using Orvanth::CaseOpeningToolkit::Demo::CaseSkinItem;
using Orvanth::CaseOpeningToolkit::Probability::ProbabilityGroup;

// A case whose groups have these weights and item counts; item ids count up from 1.
CaseConfig MakeCase(std::vector<std::int32_t> weights, std::vector<int> itemCounts = {}) {
    CaseConfig config;
    std::int64_t id = 1;
    for (std::size_t g = 0; g < weights.size(); ++g) {
        ProbabilityGroup group;
        group.probability = weights[g];
        const int n = g < itemCounts.size() ? itemCounts[g] : 1;
        for (int i = 0; i < n; ++i) {
            auto item = std::make_shared<CaseSkinItem>();
            item->itemId = id++;
            group.items.push_back(item);
        }
        config.probabilityGroups.push_back(group);
    }
    return config;
}

TEST(CasePickTest, GroupDrawWalksTheWeightsWithStrictBoundaries) {
    struct Case {
        std::vector<std::int32_t> weights;
        float draw;
        std::int32_t group;
    };
    const Case cases[] = {
        {{0, 5, 0}, 0.0f, 1}, {{0, 5, 0}, 4.99f, 1},  {{30, 70}, 29.9f, 0},
        {{30, 70}, 30.0f, 1}, {{30, 70}, 99.9f, 1},   {{50, 50}, 49.99f, 0},
        {{50, 50}, 50.0f, 1}, {{10, 0, 5}, 10.0f, 2},  // a boundary goes to the next weighted group
    };
    for (const Case& c : cases) {
        const CaseConfig config = MakeCase(c.weights);
        EXPECT_EQ(config.GroupForDraw(c.draw), c.group) << "draw " << c.draw;
    }
}

TEST(CasePickTest, WithoutAWeightTheDrawWarnsAndReturnsMinusOne) {
    for (const std::vector<std::int32_t>& weights :
         {std::vector<std::int32_t>{0, 0, 0}, std::vector<std::int32_t>{}}) {
        CaseConfig config = MakeCase(weights);
        engine::LogCapture log;
        EXPECT_EQ(config.SelectRandomGroupWithProbabilities(), -1);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, CaseConfig::kNoGroupWarning));
    }
}

TEST(CasePickTest, RandomDrawsNeverLandOnAGroupWithoutWeight) {
    engine::Random::Seed(11);
    CaseConfig config = MakeCase({0, 5, 0});
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(config.SelectRandomGroupWithProbabilities(), 1);
}

// A stand-in case that exposes the pick.
class PickingCase : public CaseController {
  public:
    using CaseController::PickItem;
};

TEST(CasePickTest, ItemChanceIsGroupShareOverGroupSize) {
    // Groups of 1, 2 and 4 items weighing 20, 30 and 50: the items' chances are 0.2, 0.15 (x2)
    // and 0.125 (x4). A pick by the items' count alone (1/7 each) or by the weight alone (0.2,
    // 0.3, 0.5 per item) is far away from that over this many draws.
    auto config = std::make_shared<CaseConfig>(MakeCase({20, 30, 50}, {1, 2, 4}));
    config->BuildItemList();
    PickingCase picker;
    picker.caseConfig = config;
    const std::array<double, 7> expected = {0.2, 0.15, 0.15, 0.125, 0.125, 0.125, 0.125};
    constexpr int kDraws = 40000;
    std::array<int, 7> counts{};
    engine::Random::Seed(20261224);
    for (int i = 0; i < kDraws; ++i) {
        const std::int32_t index = picker.PickItem();
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 7);
        // The index is the item's place in the list, group by group in authored order.
        ASSERT_EQ(config->ItemList()[static_cast<std::size_t>(index)].get(), picker.SelectedItem());
        ASSERT_EQ(picker.SelectedItem()->itemId, index + 1);
        ++counts[static_cast<std::size_t>(index)];
    }
    // Pearson's chi-square with 6 degrees of freedom: 22.46 is its 0.1% tail. The seed is fixed,
    // so the figure is the same on every run; a wrong weighting gives thousands.
    double chi = 0.0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const double e = expected[i] * kDraws;
        chi += (counts[i] - e) * (counts[i] - e) / e;
    }
    EXPECT_LT(chi, 22.46) << "counts " << counts[0] << " " << counts[1] << " " << counts[3];
}

TEST(CasePickTest, BuildItemListFlattensGroupsAndGivesEachItemItsGroupsShare) {
    CaseConfig config = MakeCase({20, 40}, {2, 3});
    config.DisplayProbabilities();
    config.BuildItemList();
    const auto* first = &config.ItemList();
    config.BuildItemList();  // refilled in place, same result
    ASSERT_EQ(&config.ItemList(), first);
    ASSERT_EQ(config.ItemList().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(config.ItemList()[i]->itemId, static_cast<std::int64_t>(i + 1));
    EXPECT_FLOAT_EQ(config.ItemList()[1]->ProbabilityInheritedFromGroup(), 100.0f / 3.0f);
    EXPECT_FLOAT_EQ(config.ItemList()[4]->ProbabilityInheritedFromGroup(), 200.0f / 3.0f);
}

TEST(CasePickTest, ValidationTexts) {
    struct Case {
        std::vector<std::int32_t> weights;
        std::string total;
        std::vector<std::string> shares;
    };
    const Case cases[] = {
        // Shares are single precision: 60 / 100 * 100 is 60.000004 there.
        {{40, 60}, "100% [FULL]", {"40%", "60%"}},
        {{20, 40}, "60% [RELATIVE]", {"33.33334%", "66.66667%"}},
        {{0, 0}, "0% [RELATIVE]", {"0%", "0%"}},
        {{25}, "25% [RELATIVE]", {"100%"}},
    };
    for (const Case& c : cases) {
        CaseConfig config = MakeCase(c.weights);
        config.DisplayProbabilities();
        EXPECT_EQ(config._totalProbability, c.total);
        for (std::size_t i = 0; i < c.shares.size(); ++i)
            EXPECT_EQ(config.probabilityGroups[i].trueProbabilityDisplay, c.shares[i]) << c.total;
    }
}

TEST(CasePickTest, ImposeLimitsKeepsAnEditedWeightWithinWhatTheOthersLeave) {
    CaseConfig config = MakeCase({30, 40});
    config.ImposeLimits();  // the first validation takes the weights as they are
    EXPECT_EQ(config.probabilityGroups[0].probability, 30);
    EXPECT_EQ(config.probabilityGroups[1].probability, 40);

    config.probabilityGroups[0].probability = 90;  // would make 130
    config.ImposeLimits();
    EXPECT_EQ(config.probabilityGroups[0].probability, 60);

    config.probabilityGroups[1].probability = -5;
    config.ImposeLimits();
    EXPECT_EQ(config.probabilityGroups[1].probability, 0);

    // An appended group starts at 0, whatever it was made with.
    ProbabilityGroup added;
    added.probability = 25;
    config.probabilityGroups.push_back(added);
    config.ImposeLimits();
    EXPECT_EQ(config.probabilityGroups[2].probability, 0);
    EXPECT_EQ(config.GetTotalWeight(), 60);
}

TEST(CaseClockTest, TicksCountFromYearOneInLocalTime) {
    EXPECT_EQ(engine::TicksFromLocalDate(1, 1, 1), 0);
    EXPECT_EQ(engine::TicksFromLocalDate(1970, 1, 1), engine::LocalClock::kUnixEpochTicks);
    EXPECT_EQ(engine::TicksFromLocalDate(2026, 12, 24, 12), 639'337'104'000'000'000);

    // The device's clock is today's local time; the offset shifts it.
    const std::int64_t now = engine::SystemLocalClock().NowTicks();
    EXPECT_GT(now, engine::TicksFromLocalDate(2020, 1, 1));
    const std::int64_t ahead = engine::SystemLocalClock(3600.0).NowTicks();
    EXPECT_NEAR(static_cast<double>(ahead - now) / engine::LocalClock::kTicksPerSecond, 3600.0,
                5.0);
}

TEST(CaseClockTest, ClockOffsetText) {
    struct Case {
        const char* text;
        bool ok;
        double seconds;
    };
    const Case cases[] = {{"3600", true, 3600.0}, {"-90.5", true, -90.5}, {" 12 ", true, 12.0},
                          {"", false, 0.0},       {"soon", false, 0.0},   {"10s", false, 0.0},
                          {"nan", false, 0.0},    {"1e12", false, 0.0}};
    for (const Case& c : cases) {
        double seconds = 0.0;
        EXPECT_EQ(engine::ParseClockOffset(c.text, &seconds), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(seconds, c.seconds) << c.text;
        }
    }
}

}  // namespace
