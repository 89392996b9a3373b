#pragma once

#include <memory>
#include <string>

struct RaceEffectPresets;

// content/effects.json: the race's particle bursts. Throws ContentError naming the file and the
// field.
std::shared_ptr<const RaceEffectPresets> ParseEffects(const std::string& json,
                                                      const std::string& name);
