#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "game/data/GameData.h"

// The save record as JSON, for the save tool and for people who read or edit a record by hand.
//
// Every field appears under its own name. TotalTimePlayed and the time stamps are tick counts
// (100 ns units). Floats keep their exact value. boughtItems is null when absent, otherwise an
// object {"items": [...], "capacity": N, "version": V}; a plain array of ids is also accepted
// and gives the capacity and counter that adding the ids one by one gives.

// The record as a JSON object.
nlohmann::ordered_json GameDataToJson(const GameData& data);

// Reads a record from JSON. Fields not given keep their new-record value (zero, false, absent).
// Returns false and sets `error` on an unknown field, a value of the wrong type or out of range.
bool GameDataFromJson(const nlohmann::ordered_json& json, GameData& data, std::string& error);
