#pragma once

#include <string>

#include "game/menus/MenuLinks.h"

// content/menus.json: the addresses the menus open.
//
//   {"reviewURL": "https://...", "otherGamesURL": "https://..."}
//
// Each must be an address the system's handler is given (a scheme such as "https:", no spaces
// or control characters). Throws ContentError naming the file and the field.
MenuLinks ParseMenus(const std::string& json, const std::string& name);
