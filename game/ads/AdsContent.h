#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TavlinRewardedAdUnit;

namespace engine {
class GameObject;
class World;
}  // namespace engine

// The authored advert settings (content/ads.json):
//
//   {
//     "isEnabled": true,
//     "currentSkinRewardId": 0,
//     "rewardedAdUnits": [
//       {"kind": "EndLevelBonusRewardedUnit", "unitId": "...", "keywords": ["racing", ...]},
//       ...
//     ]
//   }
//
// "kind" is one of EndLevelBonusRewardedUnit, SkipLevelRewardedUnit,
// CoinCaseOpenWithAdRewardedUnit and SkinRedeemRewardedUnit.
struct AdsContent {
    bool isEnabled = false;
    std::int64_t currentSkinRewardId = 0;
    std::vector<std::shared_ptr<TavlinRewardedAdUnit>> rewardedAdUnits;
};

// Reads the settings from JSON text. Returns false with the reason in `error` when the text is
// not such an object; a unit entry that cannot be used is left out and named in `warnings`.
bool ParseAdsContent(std::string_view json, AdsContent& out, std::string* error,
                     std::vector<std::string>* warnings = nullptr);

// Reads "ads.json" in the content folder. A missing or damaged file is reported as a warning
// and means no adverts for the run; the game goes on without them.
AdsContent LoadAdsContent();

// Turns adverts off for the rest of the run, whatever the content says (inkstride --no-ads).
void SetAdvertsDisabledForRun(bool disabled);
bool AdvertsDisabledForRun();

// The long-lived object with the ad manager, its rewards container and the analytics start,
// set up from the content. Used by the loading scene and by tests.
engine::GameObject* BuildAdManagerObject(engine::World& world, const AdsContent& content);
engine::GameObject* BuildAdManagerObject(engine::World& world);
