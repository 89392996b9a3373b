#pragma once

// The recordings a level's bots take their legs from. A level may name them in its
// "botLegs" list (names of recordings in content/legs/library.json, in the order the
// bots index them: the first is the one a redrawing bot takes); a level that names
// none races its bots on the whole library in file order. Choosing the recordings is
// how a level sets how strong its bots are: the bots' own rules stay the same.

#include <string>
#include <vector>

#include "game/content/ContentLoader.h"

namespace contentfield {
class Field;
}

// Bots draw recording indices 0 to 48, so a level's list holds at least this many.
inline constexpr std::size_t kMinBotLegs = 49;

// Reads a level file's "botLegs" list of recording names; a bad entry throws a
// ContentError naming the file and the field.
std::vector<std::string> ReadBotLegNames(const contentfield::Field& list);

// Looks the level's names up in the library and keeps the recordings in the level.
// A name the library does not hold throws a ContentError naming the level file and
// the entry ("botLegs[3]").
void ResolveBotLegs(LevelContent& level, const LegLibraryContent& library);

// What the level scene fills the game's leg library with: the level's own recordings,
// or the whole library when the level names none.
const std::vector<LegRecording>& BotLegsOf(const LevelContent& level,
                                           const LegLibraryContent& library);
