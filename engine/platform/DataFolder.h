#pragma once

#include <filesystem>
#include <string>

namespace engine {

// The folder that holds what the game keeps for this user: the save file, the preference store,
// the desktop cloud slots. In order of precedence: the folder given to SetDataFolder, the
// environment variable INKSTRIDE_DATA_DIR, $XDG_DATA_HOME/inkstride, ~/.local/share/inkstride.
// The folder may not exist yet; writers create it.
std::filesystem::path DataFolder();

// Points DataFolder() at `folder` for the rest of the run (tests and tools); an empty path goes
// back to the environment's folder.
void SetDataFolder(std::filesystem::path folder);

// Creates `folder` and its parents when missing. Returns false and sets `error` (and the system's
// error number in `code`) when it cannot.
bool EnsureFolder(const std::filesystem::path& folder, std::string* error = nullptr,
                  int* code = nullptr);

}  // namespace engine
