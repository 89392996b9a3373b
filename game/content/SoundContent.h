#pragma once

#include <memory>
#include <string>

#include "game/sound/SoundRecipes.h"

// content/sounds.json: the recipes of every sound effect and of the music. Throws ContentError
// (file and field) on the first missing, misspelt or out-of-range field.
std::shared_ptr<const SoundRecipes> ParseSounds(const std::string& json, const std::string& name);
