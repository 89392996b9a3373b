#pragma once

#include <filesystem>
#include <string>

#include "game/cases/CasesContent.h"

class ItemTable;

// Reads the cases from JSON text; skin ids must be in the catalogue. Throws ContentError naming
// the file and the field. Each case is validated as the designer's tools do (weights kept within
// 100 in total, shares computed) and its shares are logged once.
CasesContent ParseCases(const std::string& json, const std::string& name,
                        const ItemTable& catalogue);

// Reads cases.json in the content folder.
CasesContent LoadCasesContent(const std::filesystem::path& folder, const ItemTable& catalogue);
