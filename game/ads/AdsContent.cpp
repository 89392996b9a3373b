/*
 * Reads the advert settings from ads.json and builds the game object that runs the adverts from
 * them. LoadAdsContent reads the file and passes its text to ParseAdsContent, which turns each
 * listed entry into a rewarded unit through a table of kinds. BuildAdManagerObject copies the
 * result into the components of a new object. Mistakes in the overall structure reject the whole
 * file, while a mistake in one unit costs only that unit or keyword and a warning. A process-wide
 * switch can turn adverts off, and it has to be set before the object is built.
 */
#include "game/ads/AdsContent.h"

#include <cstdlib>
#include <functional>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/ContentFolder.h"
#include "game/ads/AnalyticsIniter.h"
#include "game/ads/CoinCaseOpenWithAdRewardedUnit.h"
#include "game/ads/EndLevelBonusRewardedUnit.h"
#include "game/ads/RewardsContainer.h"
#include "game/ads/SkinRedeemRewardedUnit.h"
#include "game/ads/SkipLevelRewardedUnit.h"
#include "game/ads/TavlinAdManager.h"

namespace {

// Upper limit handed to the file read: 1,048,576 bytes.
constexpr std::size_t kMaxAdsContentBytes = 1024 * 1024;

// Returns a reference to a function-local static, so the setter and the getter below share one
// flag that starts as false.
bool& DisabledForRun() {
    static bool disabled = false;
    return disabled;
}

using UnitFactory = std::function<std::shared_ptr<TavlinRewardedAdUnit>()>;

// Maps the "kind" text in the file to a function that makes a new unit of that class. A kind
// missing here is skipped with a warning, so a new unit class needs an entry. The keys are matched
// exactly, including case.
const std::map<std::string, UnitFactory>& UnitKinds() {
    static const std::map<std::string, UnitFactory> kinds = {
        {"EndLevelBonusRewardedUnit", [] { return std::make_shared<EndLevelBonusRewardedUnit>(); }},
        {"SkipLevelRewardedUnit", [] { return std::make_shared<SkipLevelRewardedUnit>(); }},
        {"CoinCaseOpenWithAdRewardedUnit",
         [] { return std::make_shared<CoinCaseOpenWithAdRewardedUnit>(); }},
        {"SkinRedeemRewardedUnit", [] { return std::make_shared<SkinRedeemRewardedUnit>(); }},
    };
    return kinds;
}

}  // namespace

// Fills out only on success; on false it is left as it was. Both error and warnings may be null. A
// true result can still come with warnings about entries that were dropped or trimmed.
bool ParseAdsContent(std::string_view json, AdsContent& out, std::string* error,
                     std::vector<std::string>* warnings) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    auto warn = [&](std::string why) {
        if (warnings) warnings->push_back(std::move(why));
    };
    // With exceptions off, malformed text gives a discarded value instead of a throw.
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) return fail("it is not JSON");
    if (!doc.is_object()) return fail("it is not a JSON object");

    AdsContent content;
    // A missing key means enabled, but a key with another type, null included, rejects the file.
    content.isEnabled = true;
    if (auto it = doc.find("isEnabled"); it != doc.end()) {
        if (!it->is_boolean()) return fail("\"isEnabled\" is not true or false");
        content.isEnabled = it->get<bool>();
    }
    if (auto it = doc.find("currentSkinRewardId"); it != doc.end()) {
        // A number written with a fraction, such as 3.0, is refused too.
        if (!it->is_number_integer()) return fail("\"currentSkinRewardId\" is not a whole number");
        content.currentSkinRewardId = it->get<std::int64_t>();
    }
    auto units = doc.find("rewardedAdUnits");
    if (units != doc.end()) {
        if (!units->is_array()) return fail("\"rewardedAdUnits\" is not a list");
        int index = 0;
        for (const nlohmann::json& entry : *units) {
            // The index advances for skipped entries as well, so it is the position in the file
            // counted from 0: the third entry is always "rewarded ad unit 2".
            const std::string where = "rewarded ad unit " + std::to_string(index++);
            if (!entry.is_object()) {
                warn(where + " is not an object");
                continue;
            }
            auto kind = entry.find("kind");
            auto unitId = entry.find("unitId");
            if (kind == entry.end() || !kind->is_string()) {
                warn(where + " has no \"kind\"");
                continue;
            }
            // The kind is judged before the unitId, so an entry with both wrong gets one warning,
            // about its kind.
            auto factory = UnitKinds().find(kind->get<std::string>());
            if (factory == UnitKinds().end()) {
                warn(where + " has the unknown kind \"" + kind->get<std::string>() + "\"");
                continue;
            }
            if (unitId == entry.end() || !unitId->is_string() ||
                unitId->get<std::string>().empty()) {
                warn(where + " has no \"unitId\"");
                continue;
            }
            auto unit = factory->second();
            unit->unitId = unitId->get<std::string>();
            // Keywords are optional, and bad ones never cost the unit: a value that is not a list
            // leaves it without keywords, and in a list only the items that are not text are
            // dropped.
            if (auto kw = entry.find("keywords"); kw != entry.end()) {
                if (!kw->is_array()) {
                    warn(where + ": \"keywords\" is not a list; it has none");
                } else {
                    for (const nlohmann::json& k : *kw) {
                        if (k.is_string()) {
                            unit->keywords.push_back(k.get<std::string>());
                        } else {
                            warn(where + ": a keyword that is not text was left out");
                        }
                    }
                }
            }
            // Units keep the order of the file, and two entries of the same kind are both kept.
            content.rewardedAdUnits.push_back(std::move(unit));
        }
    }
    // The only write to out, made once nothing can fail any more.
    out = std::move(content);
    return true;
}

// Never reports failure to the caller: an unreadable or unusable file is logged and gives a
// default AdsContent.
AdsContent LoadAdsContent() {
    const std::filesystem::path file = engine::ContentFolder() / "ads.json";
    AdsContent content;
    engine::FileReadResult read = engine::ReadWholeFile(file, kMaxAdsContentBytes);
    if (read.status != engine::FileReadStatus::Ok) {
        engine::Log::WarningF("{} cannot read {} ({}); no adverts in this run",
                              TavlinAdManager::DEBUG_PREFIX, file.string(), read.error);
        return content;
    }
    std::string error;
    std::vector<std::string> warnings;
    // A view into read.bytes without a copy, so read has to outlive the parsing.
    const std::string_view text(reinterpret_cast<const char*>(read.bytes.data()),
                                read.bytes.size());
    if (!ParseAdsContent(text, content, &error, &warnings)) {
        engine::Log::WarningF("{} {} cannot be used: {}; no adverts in this run",
                              TavlinAdManager::DEBUG_PREFIX, file.string(), error);
        return AdsContent{};
    }
    for (const std::string& w : warnings)
        engine::Log::WarningF("{} {}: {}", TavlinAdManager::DEBUG_PREFIX, file.string(), w);
    return content;
}

// Read only while a manager object is being built; changing it later does not affect a manager
// that already exists.
void SetAdvertsDisabledForRun(bool disabled) {
    DisabledForRun() = disabled;
}
bool AdvertsDisabledForRun() {
    return DisabledForRun();
}

engine::GameObject* BuildAdManagerObject(engine::World& world, const AdsContent& content) {
    // Stays open until the function returns, so the components get their values inside the build
    // scope.
    engine::World::BuildScope scope(world);
    engine::GameObject* root = world.CreateObject("TavlinAdManager");
    auto* rewards = root->AddComponent<RewardsContainer>();
    rewards->currentSkinRewardId = content.currentSkinRewardId;
    root->AddComponent<AnalyticsIniter>();
    auto* manager = root->AddComponent<TavlinAdManager>();
    // Both have to agree: the switch for this run can turn adverts off but cannot turn on what the
    // file disables.
    manager->isEnabled = content.isEnabled && !AdvertsDisabledForRun();
    // Copies the list but not the units, which are shared pointers: two objects built from the
    // same content would share them.
    manager->rewardedAdUnits = content.rewardedAdUnits;
    return root;
}

engine::GameObject* BuildAdManagerObject(engine::World& world) {
    return BuildAdManagerObject(world, LoadAdsContent());
}
