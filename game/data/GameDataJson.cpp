/*
 * Converts a GameData record to an ordered JSON object and back. Writing goes member by member;
 * reading walks the JSON's own keys, so their order doesn't matter, and hands each value to a
 * helper that checks type and range before storing it. The list of ids has a reader of its own,
 * because it may come as null, a plain array or an object that also carries capacity and version.
 * Reading stops at the first problem, with false and a message in the caller's error string.
 */
#include "game/data/GameDataJson.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>
#include <string>

#include "game/data/GameDataFormat.h"

namespace {

using json = nlohmann::ordered_json;

// Stores v in out only if it is a JSON integer that fits Int; otherwise out is left as it was.
// Floating-point numbers are refused even when whole, such as 3.0.
template <typename Int>
bool ReadInt(const json& v, Int& out) {
    if (!v.is_number_integer()) return false;
    // The JSON library keeps unsigned values apart from signed ones, so they are compared as
    // uint64 first. Fetching 9223372036854775808 as int64 would wrap to a negative number and slip
    // past the limits below.
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) return false;
        out = static_cast<Int>(u);
        return true;
    }
    auto s = v.get<std::int64_t>();
    if (s < std::numeric_limits<Int>::min() || s > std::numeric_limits<Int>::max()) return false;
    out = static_cast<Int>(s);
    return true;
}

// Accepts integers as well as fractions, and rounds to float precision.
bool ReadFloat(const json& v, float& out) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    // A finite double beyond float's range, such as 1e39, has no defined conversion to float, so
    // it must be refused before the cast.
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

// Assigns out only on success, and sets error on each failure. Null means that no list is present,
// which is distinct from an empty array.
bool ReadList(const json& v, std::optional<Int64List>& out, std::string& error) {
    if (v.is_null()) {
        out.reset();
        return true;
    }
    const json* ids = &v;
    // Stands for "not given". Input can't produce it, as negative capacities are refused below.
    std::int32_t capacity = -1;
    std::int32_t version = -1;
    if (v.is_object()) {
        for (const auto& [key, value] : v.items()) {
            if (key == "items") {
                // Points at the element inside v, so it stays valid after the loop.
                ids = &value;
            } else if (key == "capacity") {
                if (!ReadInt(value, capacity) || capacity < 0) {
                    error = "boughtItems.capacity must be a non-negative 32-bit integer";
                    return false;
                }
                if (capacity > kMaxStoredListCapacity) {
                    error = "boughtItems.capacity must be at most " +
                            std::to_string(kMaxStoredListCapacity) +
                            " (a larger list does not fit in a save file)";
                    return false;
                }
            } else if (key == "version") {
                if (!ReadInt(value, version)) {
                    error = "boughtItems.version must be a 32-bit integer";
                    return false;
                }
            } else {
                error = "unknown field boughtItems." + key;
                return false;
            }
        }
        // Still pointing at the object itself means no "items" key was met.
        if (ids == &v) {
            error = "boughtItems needs \"items\"";
            return false;
        }
    }
    if (!ids->is_array()) {
        error = "boughtItems must be null, an array of ids or an object with \"items\"";
        return false;
    }
    // Checked before any id is copied, so an oversized array costs no list memory. The limit works
    // out at (1048576 - 4096) / 8 = 130560.
    if (ids->is_array() && ids->size() > static_cast<std::size_t>(kMaxStoredListCapacity)) {
        error = "boughtItems holds more than " + std::to_string(kMaxStoredListCapacity) +
                " ids (a larger list does not fit in a save file)";
        return false;
    }
    Int64List list;
    for (const json& id : *ids) {
        std::int64_t value = 0;
        if (!ReadInt(id, value)) {
            error = "boughtItems holds something that is not a 64-bit integer id";
            return false;
        }
        list.Add(value);
    }
    // A plain array skips this and keeps the state that the Add calls left. Otherwise the list is
    // rebuilt from a backing array, an item count and a version.
    if (capacity >= 0 || version >= 0) {
        std::vector<std::int64_t> items = list.ToVector();
        if (capacity >= 0) {
            // Must come before the resize, which would otherwise cut off ids.
            if (static_cast<std::size_t>(capacity) < items.size()) {
                error = "boughtItems.capacity is smaller than the number of items";
                return false;
            }
            // Pads with zeros up to the capacity: ids 5 and 7 with capacity 4 give 5, 7, 0, 0,
            // while the count passed below stays 2.
            items.resize(static_cast<std::size_t>(capacity), 0);
        } else {
            items = list.StoredItems();
        }
        list = Int64List::FromStoredState(std::move(items), list.Count(),
                                          version >= 0 ? version : list.Version());
    }
    out = std::move(list);
    return true;
}

}  // namespace

nlohmann::ordered_json GameDataToJson(const GameData& d) {
    // Stays null when the record has no list, which ReadList turns back into an absent one.
    json list = nullptr;
    if (d.boughtItems) {
        // Each inner pair starts with a string, so the library builds an object here, not an array
        // of arrays.
        list = {{"items", d.boughtItems->ToVector()},
                {"capacity", d.boughtItems->Capacity()},
                {"version", d.boughtItems->Version()}};
    }
    // Kept in the record's member order, so a dump reads like the file.
    json j = json::object();
    // Written as the raw tick count; GameDataFromJson rebuilds the TimeSpan from the same number
    // without scaling.
    j["TotalTimePlayed"] = d.TotalTimePlayed.count();
    j["reviewedAlready"] = d.reviewedAlready;
    j["playerCoins"] = d.playerCoins;
    j["levelLeftOffIndex"] = d.levelLeftOffIndex;
    j["boughtItems"] = list;
    j["currentLegSkin"] = d.currentLegSkin;
    j["currentBodySkin"] = d.currentBodySkin;
    j["speedUpgradeLevel"] = d.speedUpgradeLevel;
    j["speedSliderValue"] = d.speedSliderValue;
    j["stabilityUpgradeLevel"] = d.stabilityUpgradeLevel;
    j["stabilitySliderValue"] = d.stabilitySliderValue;
    j["lastTimeDailyCoinCaseOpened"] = d.lastTimeDailyCoinCaseOpened;
    j["lastTimeDailyCoinCaseOpenWithAdClaimed"] = d.lastTimeDailyCoinCaseOpenWithAdClaimed;
    j["lastTimeBlueCaseOpenWithAdClaimed"] = d.lastTimeBlueCaseOpenWithAdClaimed;
    return j;
}

// Returns true only if every key is known and its value fits. After a failure inside the loop, d
// holds the fields read so far, so callers should use it only on true.
bool GameDataFromJson(const nlohmann::ordered_json& j, GameData& d, std::string& error) {
    if (!j.is_object()) {
        error = "the record must be a JSON object";
        return false;
    }
    // Clears whatever the caller had in d, so fields missing from the JSON end up with GameData's
    // defaults.
    d = GameData{};
    for (const auto& [key, v] : j.items()) {
        bool ok = true;
        if (key == "TotalTimePlayed") {
            std::int64_t ticks = 0;
            ok = ReadInt(v, ticks);
            d.TotalTimePlayed = TimeSpan{ticks};
        } else if (key == "reviewedAlready") {
            ok = v.is_boolean();
            if (ok) d.reviewedAlready = v.get<bool>();
        } else if (key == "playerCoins") {
            ok = ReadFloat(v, d.playerCoins);
        } else if (key == "levelLeftOffIndex") {
            ok = ReadInt(v, d.levelLeftOffIndex);
        } else if (key == "boughtItems") {
            // Returns directly because ReadList has already set a more exact message than the
            // general one below.
            if (!ReadList(v, d.boughtItems, error)) return false;
        } else if (key == "currentLegSkin") {
            ok = ReadInt(v, d.currentLegSkin);
        } else if (key == "currentBodySkin") {
            ok = ReadInt(v, d.currentBodySkin);
        } else if (key == "speedUpgradeLevel") {
            ok = ReadInt(v, d.speedUpgradeLevel);
        } else if (key == "speedSliderValue") {
            ok = ReadFloat(v, d.speedSliderValue);
        } else if (key == "stabilityUpgradeLevel") {
            ok = ReadInt(v, d.stabilityUpgradeLevel);
        } else if (key == "stabilitySliderValue") {
            ok = ReadFloat(v, d.stabilitySliderValue);
        } else if (key == "lastTimeDailyCoinCaseOpened") {
            ok = ReadInt(v, d.lastTimeDailyCoinCaseOpened);
        } else if (key == "lastTimeDailyCoinCaseOpenWithAdClaimed") {
            ok = ReadInt(v, d.lastTimeDailyCoinCaseOpenWithAdClaimed);
        } else if (key == "lastTimeBlueCaseOpenWithAdClaimed") {
            ok = ReadInt(v, d.lastTimeBlueCaseOpenWithAdClaimed);
        } else {
            // Refusing unknown keys makes a misspelt name fail instead of quietly leaving that
            // field at its default.
            error = "unknown field " + key;
            return false;
        }
        if (!ok) {
            error = "field " + key + " has a value of the wrong type or out of range";
            return false;
        }
    }
    return true;
}
