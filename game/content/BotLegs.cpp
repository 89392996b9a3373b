/*
 * Turns a level's list of recording names into the recordings themselves. The names are read while
 * the level is parsed; the lookup runs separately, once the library is loaded, and copies the
 * matching records into the level. A level that names none keeps an empty list, which stands for
 * the whole library.
 */
#include "game/content/BotLegs.h"

#include <fmt/format.h>

#include <unordered_map>

#include "game/content/ContentField.h"

std::vector<std::string> ReadBotLegNames(const contentfield::Field& list) {
    if (list.Size() < kMinBotLegs)
        list.Fail(
            fmt::format("must name at least {} recordings (names {})", kMinBotLegs, list.Size()));
    std::vector<std::string> names;
    names.reserve(list.Size());
    for (std::size_t i = 0; i < list.Size(); ++i)
        names.push_back(list.At(i).String());
    return names;
}

void ResolveBotLegs(LevelContent& level, const LegLibraryContent& library) {
    // Clearing first lets a second call replace the earlier result instead of adding to it.
    level.botLegs.clear();
    if (level.botLegNames.empty()) return;
    std::unordered_map<std::string, std::size_t> byName;
    for (std::size_t i = 0; i < library.names.size() && i < library.records.size(); ++i)
        byName.emplace(library.names[i], i);
    level.botLegs.reserve(level.botLegNames.size());
    for (std::size_t i = 0; i < level.botLegNames.size(); ++i) {
        const std::string& name = level.botLegNames[i];
        const auto it = byName.find(name);
        if (it == byName.end())
            throw ContentError(level.file, fmt::format("botLegs[{}]", i),
                               fmt::format("names no recording of content/legs/library.json "
                                           "(is \"{}\")",
                                           name));
        level.botLegs.push_back(library.records[it->second]);
    }
}

const std::vector<LegRecording>& BotLegsOf(const LevelContent& level,
                                           const LegLibraryContent& library) {
    // Returns a reference into one of the two arguments, so that argument must outlive its use.
    return level.botLegs.empty() ? library.records : level.botLegs;
}
