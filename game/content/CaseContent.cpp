/*
 * Builds the coin case and the skin case from JSON text. ParseCases reads the strip, chest and
 * per-case settings and has ReadCase build each case: decoys first, then the weighted groups, then
 * the validation, and last the item list. Items are made together with their card template, and
 * skin ids are looked up in the catalogue, so the catalogue must be filled beforehand. A bad value
 * throws through Field::Fail, so a caller gets complete content or none.
 */
#include "game/content/CaseContent.h"

#include <fmt/format.h>

#include <limits>
#include <set>

#include "engine/core/Log.h"
#include "engine/geometry/Mesh.h"
#include "game/cases/CaseConfig.h"
#include "game/cases/CaseItemCard.h"
#include "game/cases/CaseSkinItem.h"
#include "game/cases/CoinCaseItem.h"
#include "game/content/ContentField.h"
#include "game/data/BodySkin.h"
#include "game/data/ItemTable.h"
#include "game/data/LegSkin.h"

using namespace contentfield;
using Orvanth::CaseOpeningToolkit::CaseConfig;
using Orvanth::CaseOpeningToolkit::Base::CaseItemBase;
using Orvanth::CaseOpeningToolkit::Demo::CaseSkinItem;
using Orvanth::CaseOpeningToolkit::Demo::CoinCaseItem;
using Orvanth::CaseOpeningToolkit::Probability::ProbabilityGroup;

namespace {

// Upper limit for coin amounts, skin values and the case price. It fits an int32, so narrowing the
// checked long long loses nothing.
constexpr std::int32_t kMaxCoins = 1'000'000;

CaseCardTier ReadTier(const Field& f) {
    const std::string tier = f.String();
    if (tier == "common") return CaseCardTier::Common;
    if (tier == "rare") return CaseCardTier::Rare;
    if (tier == "epic") return CaseCardTier::Epic;
    if (tier == "legendary") return CaseCardTier::Legendary;
    // Fail does not return, so no value is needed after it.
    f.Fail("must be \"common\", \"rare\", \"epic\" or \"legendary\" (is \"" + tier + "\")");
}

// The amount also yields the name and the icon: 250 gives an item called "250 coins" with the pile
// picture for 250.
std::shared_ptr<CaseItemBase> CoinItem(std::int32_t amount, CaseCardTier tier) {
    auto item = std::make_shared<CoinCaseItem>();
    item->coinAmount = amount;
    item->itemName = fmt::format("{} coins", amount);
    item->itemIcon = CoinPileIcon(amount);
    item->itemTemplate = MakeCaseItemCardTemplate(item, tier);
    return item;
}

// Takes the id as a Field rather than a number, so that an id the catalogue lacks is reported at
// its own place in the list.
std::shared_ptr<CaseItemBase> SkinItem(const Field& id, std::int32_t value, CaseCardTier tier,
                                       const ItemTable& catalogue) {
    const auto itemId =
        static_cast<std::int64_t>(id.Int(1, std::numeric_limits<std::int64_t>::max()));
    const std::shared_ptr<ItemBase> skin = catalogue.GetItemById(itemId);
    if (!skin) id.Fail(fmt::format("{} is no skin of the catalogue (content/items.json)", itemId));
    auto item = std::make_shared<CaseSkinItem>();
    item->itemId = itemId;
    item->itemName = skin->itemName;
    item->itemValue = value;
    item->itemTemplate = MakeCaseItemCardTemplate(item, tier);
    return item;
}

// Runs the designer's validation on a case and logs its shares once.
void Validate(CaseConfig& config, const Field& groups) {
    // Keeps the weights as written, because ImposeLimits may change them and the loop below
    // compares the two to warn about a changed one.
    std::vector<std::int32_t> authored;
    for (const ProbabilityGroup& g : config.probabilityGroups)
        authored.push_back(g.probability);
    // Limits come before shares, so the percentages rest on the weights the case really uses.
    config.ImposeLimits();
    config.DisplayProbabilities();
    std::string shares;
    for (std::size_t i = 0; i < config.probabilityGroups.size(); ++i) {
        const ProbabilityGroup& g = config.probabilityGroups[i];
        if (g.probability != authored[i])
            engine::Log::WarningF(
                "{}: {}[{}].probability: {} is more than the other groups leave "
                "of 100; the case uses {}",
                groups.path(), groups.path(), i, authored[i], g.probability);
        // Two groups give a line such as "group 0 25% (3 items), group 1 75% (1 items)".
        shares += fmt::format("{}group {} {} ({} items)", i == 0 ? "" : ", ", i,
                              g.trueProbabilityDisplay, g.items.size());
    }
    engine::Log::InfoF("case '{}': {}; {}", config.caseName, config._totalProbability, shares);
}

// Reads either kind of case; skins selects the item format. When groupTiers is given, it receives
// one tier for each group, in group order, so its indices match probabilityGroups.
std::shared_ptr<CaseConfig> ReadCase(const Field& f, bool skins, const ItemTable& catalogue,
                                     std::vector<CaseCardTier>* groupTiers = nullptr) {
    auto config = std::make_shared<CaseConfig>();
    config->caseName = f["caseName"].String();
    if (auto price = f.Optional("casePrice"))
        config->casePrice = static_cast<std::int32_t>(price->Int(0, kMaxCoins));
    // One set serves all groups, so the same skin or amount in two different groups is refused
    // too. Decoys are not entered and may repeat an item.
    std::set<std::int64_t> listed;  // skin ids, or coin amounts
    const Field fillers = f["fillerItems"];
    if (fillers.Size() < 1) fillers.Fail("must hold at least one decoy");
    for (std::size_t i = 0; i < fillers.Size(); ++i) {
        const Field item = fillers.At(i);
        if (skins) {
            item.OnlyKeys({"itemId", "tier"});
            config->fillerItems.push_back(
                SkinItem(item["itemId"], 0, ReadTier(item["tier"]), catalogue));
        } else {
            item.OnlyKeys({"coinAmount", "tier"});
            config->fillerItems.push_back(
                CoinItem(static_cast<std::int32_t>(item["coinAmount"].Int(1, kMaxCoins)),
                         ReadTier(item["tier"])));
        }
    }
    const Field groups = f["probabilityGroups"];
    for (std::size_t g = 0; g < groups.Size(); ++g) {
        const Field group = groups.At(g);
        if (skins)
            group.OnlyKeys({"tier", "probability", "itemValue", "items"});
        else
            group.OnlyKeys({"tier", "probability", "items"});
        ProbabilityGroup out;
        // Limits a single weight only; Validate deals with a total above 100 afterwards.
        out.probability = static_cast<std::int32_t>(group["probability"].Int(0, 100));
        const CaseCardTier tier = ReadTier(group["tier"]);
        if (groupTiers) groupTiers->push_back(tier);
        const Field items = group["items"];
        // A group of weight 0 may be empty, but a weighted one needs something to draw.
        if (out.probability > 0 && items.Size() < 1)
            items.Fail("must hold an item (the group has a weight)");
        // One value for the whole group, given to each of its skins; a coin item carries its own
        // amount instead.
        const std::int32_t value =
            skins ? static_cast<std::int32_t>(group["itemValue"].Int(0, kMaxCoins)) : 0;
        for (std::size_t i = 0; i < items.Size(); ++i) {
            const Field item = items.At(i);
            std::shared_ptr<CaseItemBase> made;
            std::int64_t key = 0;
            if (skins) {
                made = SkinItem(item, value, tier, catalogue);
                key = made->itemId;
            } else {
                const auto amount = static_cast<std::int32_t>(item.Int(1, kMaxCoins));
                made = CoinItem(amount, tier);
                key = amount;
            }
            // The strip maps each item to one place: an item may be listed once.
            if (!listed.insert(key).second)
                item.Fail(fmt::format("{} is listed twice in the case", key));
            out.items.push_back(std::move(made));
        }
        config->probabilityGroups.push_back(std::move(out));
    }
    // Must precede the weight check and BuildItemList, since it can still change the groups'
    // weights.
    Validate(*config, groups);
    // Also stops a case whose group list is empty, which the loop above lets through.
    if (config->GetTotalWeight() <= 0) groups.Fail("need a group with a weight above 0");
    config->BuildItemList();
    return config;
}

}  // namespace

CasesContent ParseCases(const std::string& text, const std::string& name,
                        const ItemTable& catalogue) {
    const Document d(text, name);
    const Field root = d.Root();
    root.OnlyKeys({"about", "strip", "chest", "coinCase", "skinCase"});
    CasesContent out;

    // The block may be left out, which keeps the defaults of CasesContent; once present, it must
    // name all of its fields, because they are read as required ones.
    if (auto strip = root.Optional("strip")) {
        strip->OnlyKeys({"cellWidth", "spacing", "maxLandingPadding", "animationDuration",
                         "startingFillerCount"});
        out.strip.cellWidth = (*strip)["cellWidth"].Positive(1000.0f);
        out.strip.spacing = (*strip)["spacing"].Float(0.0f, 200.0f);
        out.strip.maxLandingPadding = (*strip)["maxLandingPadding"].Float(0.0f, 500.0f);
        out.strip.animationDuration = (*strip)["animationDuration"].Positive(30.0f);
        out.strip.startingFillerCount =
            static_cast<std::int32_t>((*strip)["startingFillerCount"].Int(0, 200));
    }
    if (auto chest = root.Optional("chest")) {
        chest->OnlyKeys({"upperLimit", "lowerLimit", "rotationPower", "isPlaying",
                         "timeRequiredSinceAppStartup"});
        out.chest.upperLimit = (*chest)["upperLimit"].Float(0.0f, 500.0f);
        out.chest.lowerLimit = (*chest)["lowerLimit"].Float(0.0f, 500.0f);
        out.chest.rotationPower = (*chest)["rotationPower"].Float(-90.0f, 90.0f);
        out.chest.isPlaying = (*chest)["isPlaying"].Bool();
        out.chest.timeRequiredSinceAppStartup =
            (*chest)["timeRequiredSinceAppStartup"].Float(0.0f, 86400.0f);
    }

    const Field coin = root["coinCase"];
    coin.OnlyKeys({"caseName", "minuteIntervalToOpen", "withAdMinuteIntervalToOpen", "burst",
                   "fillerItems", "probabilityGroups"});
    // The limit is one week: 7 * 24 * 60 = 10080 minutes.
    out.coinCase.minuteIntervalToOpen =
        static_cast<std::int32_t>(coin["minuteIntervalToOpen"].Int(0, 7 * 24 * 60));
    out.coinCase.withAdMinuteIntervalToOpen =
        static_cast<std::int32_t>(coin["withAdMinuteIntervalToOpen"].Int(0, 7 * 24 * 60));
    const Field burst = coin["burst"];
    burst.OnlyKeys({"minSpawnCount", "maxSpawnCount", "minSpawnRadius", "maxSpawnRadius"});
    out.coinCase.minSpawnCount = static_cast<std::int32_t>(burst["minSpawnCount"].Int(0, 20));
    // The smaller count is the lower bound here, so 5 and 4 fail with "must be between 5 and 21
    // (is 4)". The upper bound is 21 because the maximum is excluded from the draw: the most it
    // can give is 20.
    out.coinCase.maxSpawnCount =
        static_cast<std::int32_t>(burst["maxSpawnCount"].Int(out.coinCase.minSpawnCount, 21));
    out.coinCase.minSpawnRadius = burst["minSpawnRadius"].Float(0.0f, 1000.0f);
    out.coinCase.maxSpawnRadius =
        burst["maxSpawnRadius"].Float(out.coinCase.minSpawnRadius, 1000.0f);
    out.coinCase.config = ReadCase(coin, false, catalogue);

    const Field skin = root["skinCase"];
    skin.OnlyKeys({"caseName", "casePrice", "withAdMinuteIntervalToOpen", "fillerItems",
                   "probabilityGroups"});
    // ReadCase treats the price as optional, so this read is made for its failure alone and its
    // value is dropped.
    skin["casePrice"].Int(0, kMaxCoins);  // the skin case must name its price
    out.skinCase.withAdMinuteIntervalToOpen =
        static_cast<std::int32_t>(skin["withAdMinuteIntervalToOpen"].Int(0, 7 * 24 * 60));
    out.skinCase.config = ReadCase(skin, true, catalogue, &out.skinCase.groupTiers);
    // Unlike CoinItem, SkinItem sets no itemIcon, so this call has to follow ReadCase.
    RefreshSkinIcons(*out.skinCase.config, catalogue);
    return out;
}

CasesContent LoadCasesContent(const std::filesystem::path& folder, const ItemTable& catalogue) {
    // The name in messages stays the same whatever folder is read.
    const std::string name = "content/cases.json";
    return ParseCases(ReadContentFile(folder / "cases.json", name), name, catalogue);
}
