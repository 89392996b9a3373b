/*
 * Works out the per-user folder for the game's files and creates folders on request. DataFolder
 * goes through its sources afresh on each call and keeps nothing, so a change to the environment
 * or through SetDataFolder shows in the next call. It only builds a path; creating the folder is
 * left to EnsureFolder.
 */
#include "engine/platform/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <system_error>

namespace engine {

namespace {

std::optional<std::filesystem::path>& DataFolderOverride() {
    static std::optional<std::filesystem::path> folder;
    return folder;
}

std::filesystem::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
    // With HOME unset or empty, the user's entry in the password database gives the home folder.
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return {};
}

}  // namespace

std::filesystem::path DataFolder() {
    if (DataFolderOverride()) return *DataFolderOverride();
    if (const char* dir = std::getenv("INKSTRIDE_DATA_DIR"); dir != nullptr && dir[0] != '\0') {
        return dir;
    }
    // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return std::filesystem::path(xdg) / "inkstride";
    }
    std::filesystem::path home = HomeFolder();
    if (!home.empty()) return home / ".local" / "share" / "inkstride";
    return std::filesystem::current_path() / "inkstride-data";
}

void SetDataFolder(std::filesystem::path folder) {
    // DataFolder tests only whether an override is present, so an empty path has to clear it
    // rather than be stored.
    if (folder.empty()) {
        DataFolderOverride().reset();
    } else {
        DataFolderOverride() = std::move(folder);
    }
}

bool EnsureFolder(const std::filesystem::path& folder, std::string* error, int* code) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return true;
    std::filesystem::create_directories(folder, ec);
    // An error counts only if the folder is still absent: another process may have made it since
    // the first check.
    if (ec && !std::filesystem::is_directory(folder)) {
        if (error) *error = "cannot create folder " + folder.string() + ": " + ec.message();
        if (code) *code = ec.value();
        return false;
    }
    return true;
}

}  // namespace engine
